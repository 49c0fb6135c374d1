import type { ReactNode } from "react";
import { create } from "zustand";

export const TOAST_LIMIT = 1;
// Long enough to read a failure's description; the toast also closes with its button.
export const TOAST_VISIBLE_MS = 5000;
export const TOAST_REMOVE_DELAY_MS = 500;

export interface ToastOptions {
  title?: ReactNode;
  description?: ReactNode;
  variant?: "default" | "destructive";
  action?: ReactNode;
}

export interface ShownToast extends ToastOptions {
  id: string;
  open: boolean;
}

interface ToastState {
  toasts: ShownToast[];
}

/** The one toast host's list: a new toast replaces the one shown. */
export const useToastStore = create<ToastState>()(() => ({ toasts: [] }));

let counter = 0;
const removals = new Map<string, ReturnType<typeof setTimeout>>();

function scheduleRemoval(id: string) {
  if (removals.has(id)) return;
  removals.set(
    id,
    setTimeout(() => {
      removals.delete(id);
      useToastStore.setState((s) => ({ toasts: s.toasts.filter((t) => t.id !== id) }));
    }, TOAST_REMOVE_DELAY_MS),
  );
}

/** Closes one toast, or every toast when no id is given. */
export function dismiss(id?: string): void {
  useToastStore.setState((s) => ({
    toasts: s.toasts.map((t) => (id === undefined || t.id === id ? { ...t, open: false } : t)),
  }));
  for (const t of useToastStore.getState().toasts)
    if (id === undefined || t.id === id) scheduleRemoval(t.id);
}

export function toast(options: ToastOptions) {
  counter = (counter + 1) % Number.MAX_SAFE_INTEGER;
  const id = String(counter);
  useToastStore.setState((s) => ({
    toasts: [{ ...options, id, open: true }, ...s.toasts].slice(0, TOAST_LIMIT),
  }));
  return {
    id,
    dismiss: () => dismiss(id),
    update: (next: ToastOptions) =>
      useToastStore.setState((s) => ({
        toasts: s.toasts.map((t) => (t.id === id ? { ...t, ...next } : t)),
      })),
  };
}

export function useToast() {
  const toasts = useToastStore((s) => s.toasts);
  return { toasts, toast, dismiss };
}

/** The toast every failure shows: a title and the user's words, in the destructive style. */
export function toastError(title: string, description: string) {
  return toast({ title, description, variant: "destructive" });
}
