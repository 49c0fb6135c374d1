// Why the product editor may not save: its own rules before a write, the server's after one.
import type { Translate } from "../../i18n/translation";
import type { EditorForm } from "./editorForm";

/** The editor's fields that a rule or a server refusal can name. */
export type EditorField = "name" | "categoryId" | "price" | "details";

/** The products collection holds names to this many characters. */
export const NAME_MAX = 255;

export type EditorProblems = Partial<Record<EditorField, string>>;

/** Each rule the form breaks, in words, by the field it concerns; empty when it may be saved. */
export function saveProblems(form: EditorForm, t: Translate): EditorProblems {
  const problems: EditorProblems = {};
  if (form.name.trim() === "") problems.name = t("editor_rule.name", "Enter the item's name.");
  else if ([...form.name].length > NAME_MAX)
    problems.name = t("editor_rule.name_long", "The name can have at most {{max}} characters.", {
      max: NAME_MAX,
    });
  if (form.categoryId === "" && form.category === "")
    problems.categoryId = t("editor_rule.category", "Choose a category.");
  if (!Number.isFinite(form.price) || form.price <= 0)
    problems.price = t("editor_rule.price", "Enter a selling price above 0.");
  if (!Number.isFinite(form.calories) || !Number.isFinite(form.cookingTime))
    problems.details = t(
      "editor_rule.details",
      "Calories and cooking time must be numbers (Nutrition and Kitchen tabs).",
    );
  return problems;
}

const SERVER_FIELDS: Record<string, EditorField> = {
  name: "name",
  category: "categoryId",
  price: "price",
};

/**
 * The data server's refusal of a product write, by the editor's field: `data: {field: {code,
 * message}}` in the answer. A field the editor has no place for is told under "details".
 */
export function serverProblems(error: unknown, t: Translate): EditorProblems {
  const data = (error as { response?: { data?: unknown } } | null)?.response?.data;
  if (!data || typeof data !== "object") return {};
  const problems: EditorProblems = {};
  for (const [field, value] of Object.entries(data as Record<string, unknown>)) {
    const { code, message } = (value ?? {}) as { code?: unknown; message?: unknown };
    if (typeof code !== "string") continue;
    const words = ruleOf(code, typeof message === "string" ? message : code, t);
    const place = SERVER_FIELDS[field];
    if (place) problems[place] = words;
    else problems.details = `${problems.details ? `${problems.details} ` : ""}${field}: ${words}`;
  }
  return problems;
}

function ruleOf(code: string, message: string, t: Translate): string {
  // The server's own numbers ("Must be less than 255 character(s).") are kept.
  const limit = /(\d+(?:\.\d+)?)/.exec(message)?.[1] ?? "";
  switch (code) {
    case "validation_required":
      return t("editor_rule.required", "This field is required.");
    case "validation_max_text_constraint":
      return t("editor_rule.too_long", "At most {{max}} characters.", { max: limit });
    case "validation_min_number_constraint":
      return t("editor_rule.too_small", "Must be at least {{min}}.", { min: limit });
    case "validation_max_number_constraint":
      return t("editor_rule.too_large", "Must be at most {{max}}.", { max: limit });
    default:
      return message;
  }
}
