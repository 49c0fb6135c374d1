// The picture controls the catalogue's dialogs share.
import { Upload } from "lucide-react";
import { useRef } from "react";
import { Button, cn } from "../ui";
import { PLACEHOLDER_IMAGE } from "./picture";

export const PICTURE_ACCEPT = "image/jpeg,image/jpg,image/png,image/webp";

/** A picture that shows the placeholder when its address cannot be loaded. */
export function FallbackImage({
  src,
  className,
  "data-testid": testId,
}: {
  src: string;
  className?: string;
  "data-testid"?: string;
}) {
  return (
    <img
      data-testid={testId}
      src={src || PLACEHOLDER_IMAGE}
      alt=""
      className={cn("rounded-md bg-muted object-cover", className)}
      onError={(e) => {
        if (!e.currentTarget.src.endsWith(PLACEHOLDER_IMAGE))
          e.currentTarget.src = PLACEHOLDER_IMAGE;
      }}
    />
  );
}

/**
 * A button that opens the file choice for pictures. The choice is emptied after each pick, so
 * the same file can be chosen again.
 */
export function PictureFileButton({
  id,
  label,
  testId,
  onFile,
}: {
  id?: string;
  label: string;
  testId: string;
  onFile: (file: File) => Promise<void>;
}) {
  const input = useRef<HTMLInputElement>(null);
  const picked = async (file: File | undefined) => {
    try {
      if (file) await onFile(file);
    } finally {
      if (input.current) input.current.value = "";
    }
  };
  return (
    <>
      <input
        ref={input}
        id={id}
        data-testid={testId}
        type="file"
        accept={PICTURE_ACCEPT}
        className="sr-only"
        aria-label={label}
        onChange={(e) => void picked(e.target.files?.[0])}
      />
      <Button variant="outline" onClick={() => input.current?.click()}>
        <Upload aria-hidden="true" />
        {label}
      </Button>
    </>
  );
}
