import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";

/**
 * A stand-in data server on a free loopback port whose /api/health answers the given statuses
 * in turn (the last one repeats); "hang" accepts the request and never answers.
 */
export async function startHealthServer(answers: (number | "hang")[]) {
  let served = 0;
  const server: Server = createServer((request, response) => {
    if (request.url !== "/api/health") {
      response.writeHead(404).end();
      return;
    }
    const answer = answers[Math.min(served, answers.length - 1)];
    served += 1;
    if (answer === "hang") return;
    response.writeHead(answer, { "Content-Type": "application/json" });
    response.end(JSON.stringify({ code: answer, message: "API is healthy.", data: {} }));
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    served: () => served,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
