// The realtime stream was made again after it dropped: what was committed in the gap never
// arrives as an event, so an open screen that keeps its own list (the kitchen display's cards,
// the order desk's page) reads it again, as the shared stores are.
const listeners = new Set<() => void>();

export function onRealtimeReconnect(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function tellRealtimeReconnect(): void {
  for (const listener of listeners) listener();
}
