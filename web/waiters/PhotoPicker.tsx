import { Camera, X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Button, FormMessage } from "../ui";
import { photoProblem } from "./photo";

interface PhotoPickerProps {
  /** The stored photo's address, shown until another is chosen or the picture is removed. */
  current?: string;
  onChange(file: File | null): void;
  label: string;
  removeLabel: string;
  invalidText: string;
}

/** A round photo area: a click chooses an image, shown at once; "Remove" clears the picture. */
export function PhotoPicker({
  current,
  onChange,
  label,
  removeLabel,
  invalidText,
}: PhotoPickerProps) {
  const input = useRef<HTMLInputElement>(null);
  const [preview, setPreview] = useState<string | undefined>(current);
  const [invalid, setInvalid] = useState(false);
  useEffect(() => setPreview(current), [current]);
  useEffect(
    () => () => {
      if (preview?.startsWith("blob:")) URL.revokeObjectURL(preview);
    },
    [preview],
  );

  const choose = (file: File | undefined) => {
    if (!file) return;
    if (photoProblem(file)) {
      setInvalid(true);
      return;
    }
    setInvalid(false);
    setPreview(URL.createObjectURL(file));
    onChange(file);
  };

  return (
    <div className="flex flex-col items-center gap-2">
      <button
        type="button"
        onClick={() => input.current?.click()}
        className="flex h-24 w-24 items-center justify-center overflow-hidden rounded-full border-2 border-dashed border-input bg-muted text-muted-foreground hover:bg-accent"
        aria-label={label}
      >
        {preview ? (
          <img src={preview} alt="" className="h-full w-full object-cover" />
        ) : (
          <span className="flex flex-col items-center text-xs">
            <Camera className="h-6 w-6" aria-hidden="true" />
            {label}
          </span>
        )}
      </button>
      <input
        ref={input}
        type="file"
        accept="image/*"
        className="hidden"
        data-testid="photo-input"
        onChange={(e) => {
          choose(e.target.files?.[0]);
          e.target.value = "";
        }}
      />
      {preview && (
        <Button
          variant="ghost"
          size="sm"
          onClick={() => {
            setPreview(undefined);
            onChange(null);
          }}
        >
          <X aria-hidden="true" />
          {removeLabel}
        </Button>
      )}
      {invalid && <FormMessage tone="error">{invalidText}</FormMessage>}
    </div>
  );
}
