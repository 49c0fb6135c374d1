import { createServer, type Server } from "node:net";

/** A printer stand-in on loopback that keeps what each connection sent. */
export function printerListener(): Promise<{ server: Server; port: number; jobs: Buffer[] }> {
  return new Promise((resolve) => {
    const jobs: Buffer[] = [];
    const server = createServer((socket) => {
      const chunks: Buffer[] = [];
      socket.on("data", (c: Buffer) => chunks.push(c));
      socket.on("end", () => jobs.push(Buffer.concat(chunks)));
    });
    server.listen(0, "127.0.0.1", () =>
      resolve({ server, port: (server.address() as { port: number }).port, jobs }),
    );
  });
}
