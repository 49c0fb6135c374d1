import { Bell, Search, Store } from "lucide-react";
import type { ReactNode } from "react";
import { Input } from "../ui";
import { SAMPLE_OUTLET } from "./sampleContent";

/** The shop mark, a search field that does nothing, then the page's own menus. */
export function AccountHeader({
  brand,
  searchPlaceholder,
  children,
}: {
  brand: string;
  searchPlaceholder: string;
  children: ReactNode;
}) {
  return (
    <header className="flex flex-wrap items-center gap-4 border-b px-gutter py-3">
      <div className="flex items-center gap-2">
        <Store className="h-6 w-6 text-brand" />
        <div>
          <div className="font-semibold">{brand}</div>
          <div className="text-xs text-muted-foreground">{SAMPLE_OUTLET}</div>
        </div>
      </div>
      <div className="relative min-w-0 flex-1">
        <Search className="pointer-events-none absolute start-3 top-1/2 h-4 w-4 -translate-y-1/2 text-muted-foreground" />
        <Input className="rounded-full ps-9" placeholder={searchPlaceholder} />
      </div>
      {children}
    </header>
  );
}

/** A bell with its badge; no badge at 0. */
export function BellBadge({ count }: { count: number }) {
  return (
    <span className="relative inline-flex">
      <Bell className="h-5 w-5" />
      {count > 0 ? (
        <span
          data-testid="bell-badge"
          className="absolute -end-2 -top-2 rounded-full bg-destructive px-1.5 text-[10px] text-destructive-foreground"
        >
          {count}
        </span>
      ) : null}
    </span>
  );
}

export function Avatar({ src, alt }: { src: string; alt: string }) {
  return <img src={src} alt={alt} className="h-9 w-9 rounded-full object-cover" />;
}
