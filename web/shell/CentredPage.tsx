import type { ReactNode } from "react";

/** A message centred on a light grey page: the not-found and application error pages. */
export function CentredPage({ testId, children }: { testId: string; children: ReactNode }) {
  return (
    <main
      className="flex min-h-screen flex-col items-center justify-center gap-3 bg-muted p-6 text-center"
      data-testid={testId}
    >
      {children}
    </main>
  );
}
