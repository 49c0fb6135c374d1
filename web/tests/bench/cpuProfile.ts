// Chromium's CPU profile of a stretch of a benchmark, taken when BENCH_CPU_PROFILE names a folder:
// the raw profile is written there (open it in DevTools' Performance panel) and the functions
// with the most self time are printed beside their share of the samples.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

/** What profiling needs of a DevTools session (the smoke client and Playwright's both fit). */
export interface ProfilerSession {
  send(method: string, params?: Record<string, unknown>): Promise<any>;
}

interface ProfileNode {
  id: number;
  callFrame: { functionName: string; url: string; lineNumber: number };
}

interface CpuProfile {
  nodes: ProfileNode[];
  samples?: number[];
  timeDeltas?: number[];
}

/** The functions with the most self time, each with its share of all sampled time. */
export function topSelfTime(profile: CpuProfile, count = 12): { name: string; share: number }[] {
  const byNode = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map<string, number>();
  const samples = profile.samples ?? [];
  const deltas = profile.timeDeltas ?? [];
  let total = 0;
  samples.forEach((id, i) => {
    const frame = byNode.get(id)?.callFrame;
    if (!frame) return;
    const file = frame.url.split("/").pop()?.split("?")[0] ?? "";
    const name = `${frame.functionName || "(anonymous)"}${file ? ` ${file}:${frame.lineNumber + 1}` : ""}`;
    const dt = Math.max(0, deltas[i] ?? 0);
    self.set(name, (self.get(name) ?? 0) + dt);
    total += dt;
  });
  return [...self]
    .sort((a, b) => b[1] - a[1])
    .slice(0, count)
    .map(([name, t]) => ({ name, share: total > 0 ? t / total : 0 }));
}

/** Runs `work` under the profiler when BENCH_CPU_PROFILE is set; otherwise only runs it. */
export async function profiled<T>(
  session: ProfilerSession,
  label: string,
  work: () => Promise<T>,
): Promise<T> {
  const folder = process.env.BENCH_CPU_PROFILE;
  if (!folder) return work();
  await session.send("Profiler.enable");
  await session.send("Profiler.setSamplingInterval", { interval: 100 });
  await session.send("Profiler.start");
  try {
    return await work();
  } finally {
    const { profile } = (await session.send("Profiler.stop")) as { profile: CpuProfile };
    mkdirSync(folder, { recursive: true });
    const file = join(folder, `${label.replace(/[^A-Za-z0-9]+/g, "-")}.cpuprofile`);
    writeFileSync(file, JSON.stringify(profile));
    console.log(`[bench] cpu profile of ${label}: ${file}`);
    for (const { name, share } of topSelfTime(profile)) {
      console.log(`[bench]   ${(share * 100).toFixed(1).padStart(5)} %  ${name}`);
    }
  }
}
