import type { ErpProduct } from "../erpRecords";

/** What each tab of the product editor is given: the product, and whether it may be changed. */
export interface EditorTabProps {
  product: ErpProduct;
  readOnly: boolean;
  mayEdit: boolean;
}
