// The kit every screen is drawn from; the guide is README.md beside this file.
export { cn } from "./cn";
export { focusRing } from "./focus";
export { afterNextPaint } from "./afterPaint";
export {
  Button,
  buttonClass,
  type ButtonProps,
  type ButtonSize,
  type ButtonVariant,
} from "./Button";
export {
  Input,
  Textarea,
  controlFrame,
  controlHeights,
  type ControlSize,
  type InputProps,
} from "./Input";
export { NumberInput, type NumberInputProps } from "./NumberInput";
export { useRefusedEntries } from "./useRefusedEntries";
export { useCloseAfter } from "./useCloseAfter";
export { PasswordInput, type PasswordInputProps } from "./PasswordInput";
export { SearchInput } from "./SearchInput";
export {
  decimalSeparatorOf,
  entryProblem,
  formatNumberDraft,
  isNumberDraft,
  parseNumberText,
  readNumberEntry,
  settleNumber,
  type DecimalSeparator,
  type NumberEntryError,
  type NumberReading,
} from "./numberEntry";
export { useNumberEntryMessage } from "./numberEntryMessage";
export { Field, FormMessage, Label } from "./Field";
export { Select, type SelectItem, type SelectProps } from "./Select";
export {
  SearchableSelect,
  groupOptions,
  matchOptions,
  type SearchableSelectProps,
  type SelectOption,
} from "./SearchableSelect";
export { Checkbox, type CheckboxProps } from "./Checkbox";
export { Switch, type SwitchProps } from "./Switch";
export { RadioGroup, type RadioGroupProps, type RadioOption } from "./RadioGroup";
export { RadioCards, type RadioCardOption } from "./RadioCards";
export { Tabs, TabsContent, TabsList, TabsTrigger } from "./Tabs";
export {
  Dialog,
  DialogClose,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  DialogTrigger,
  FormDialog,
  NoticeDialog,
  type DialogContentProps,
  type FormDialogProps,
  type NoticeDialogProps,
} from "./Dialog";
export { ConfirmDialog, DeleteConfirmDialog, type ConfirmDialogProps } from "./ConfirmDialog";
export { Sheet, SheetClose, SheetContent, SheetTrigger, type SheetContentProps } from "./Sheet";
export {
  DropdownMenu,
  DropdownMenuCheckboxItem,
  DropdownMenuContent,
  DropdownMenuGroup,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "./DropdownMenu";
export { Popover, PopoverContent, PopoverTrigger } from "./Popover";
export { Tooltip } from "./Tooltip";
export { ScrollArea } from "./ScrollArea";
export {
  Card,
  CardContent,
  CardDescription,
  CardFooter,
  CardHeader,
  CardTitle,
  TitledCard,
} from "./Card";
export { Badge, type BadgeVariant } from "./Badge";
export { Callout, type CalloutTone } from "./Callout";
export { Progress } from "./Progress";
export {
  LabelledTable,
  SortableHead,
  Table,
  TableBody,
  TableCell,
  TableEmpty,
  TableHead,
  TableHeader,
  TableHeadRow,
  TableRow,
  type CellAlign,
  type SortDirection,
} from "./Table";
export { DataTable, type Column, type DataTableProps } from "./DataTable";
export { nextSort, sortRows, type SortState, type SortValue } from "./tableSort";
export { BackButton, PageHeader } from "./PageHeader";
export { EmptyState } from "./EmptyState";
export { Skeleton, Spinner } from "./Spinner";
export { Keypad, type KeypadProps } from "./Keypad";
export {
  keypadKeyOf,
  pressKey,
  PIN_MAX_LENGTH,
  type KeypadKey,
  type KeypadMode,
} from "./keypadEntry";
export { DatePicker, DateRangePicker, TimePicker, rangeLabel } from "./DatePickers";
export {
  VirtualGrid,
  breakpointColumns,
  gridColumns,
  type ColumnStep,
  type VirtualGridProps,
} from "./VirtualGrid";
