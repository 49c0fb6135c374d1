// The stock class an ingredient shows, tested in this order.
export type StockStatus = "negative" | "out_of_stock" | "low_stock" | "in_stock";

export function stockStatus(item: { stock: number; minStock: number }): StockStatus {
  if (item.stock < 0) return "negative";
  if (item.stock === 0) return "out_of_stock";
  if (item.minStock > 0 && item.stock <= item.minStock) return "low_stock";
  return "in_stock";
}
