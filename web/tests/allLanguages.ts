// The pages load a language's texts when they start in it or switch to it; a unit test sets the
// language store directly and draws at once, so every language is loaded before its tests run.
import { loadAllLanguages } from "../i18n/translation";

await loadAllLanguages();
