import { Trash2 } from "lucide-react";
import { useId, useRef } from "react";
import { FallbackImage, PictureFileButton } from "../PictureParts";
import { Button, Field, Input, Label } from "../../ui";
import {
  browserPictureDeps,
  isWebAddress,
  pictureFromAddress,
  pictureFromFile,
} from "./pictureChoice";
import type { EditorTabProps } from "./tabProps";

export function MediaTab({ form, change, t }: EditorTabProps) {
  const fileId = useId();
  // The picture when the address field was entered: kept when a typed address fails.
  const before = useRef(form.image);
  const uploaded = form.image.startsWith("data:");

  const chooseFile = async (file: File) => {
    const picture = await pictureFromFile(file, t, browserPictureDeps());
    if (picture) change({ image: picture });
  };

  const commitAddress = async () => {
    const typed = form.image;
    if (typed === before.current || !isWebAddress(typed)) return;
    const picture = await pictureFromAddress(typed, t, browserPictureDeps());
    change({ image: picture ?? before.current });
  };

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-col gap-2">
        <Label htmlFor={fileId}>{t("upload_photo", "Upload Photo")}</Label>
        <div className="flex flex-wrap items-center gap-2">
          <PictureFileButton
            id={fileId}
            testId="editor-photo"
            label={t("upload_photo", "Upload Photo")}
            onFile={chooseFile}
          />
          {form.image ? (
            <Button
              variant="ghost"
              size="icon"
              data-testid="editor-photo-remove"
              aria-label={t("common.delete", "Delete")}
              onClick={() => change({ image: "" })}
            >
              <Trash2 aria-hidden="true" />
            </Button>
          ) : null}
        </div>
        <p className="text-xs text-muted-foreground">
          {t("image_limits_msg", "JPEG, PNG, or WebP · max 5 MB · auto-compressed.")}
        </p>
      </div>
      <div className="flex items-center gap-3 text-xs uppercase text-muted-foreground">
        <span className="h-px flex-1 bg-border" />
        {t("or_use_url", "Or use URL")}
        <span className="h-px flex-1 bg-border" />
      </div>
      <Field
        label={`${t("image_url", "Image URL")} (${t("optional", "optional")})`}
        hint={
          uploaded
            ? t("using_uploaded_image", "Using uploaded image. Remove it to use a URL.")
            : t("enter_external_url", "Enter an external image URL")
        }
      >
        <Input
          data-testid="editor-image-url"
          value={uploaded ? "" : form.image}
          disabled={uploaded}
          placeholder="https://example.com/images/burger.jpg"
          onFocus={() => (before.current = form.image)}
          onChange={(e) => change({ image: e.target.value })}
          onBlur={() => void commitAddress()}
        />
      </Field>
      {form.image ? (
        <div className="flex flex-col gap-2">
          <Label>{t("preview", "Preview")}</Label>
          <FallbackImage
            data-testid="editor-preview"
            src={form.image}
            className="h-40 w-full max-w-xs rounded-lg border"
          />
        </div>
      ) : null}
    </div>
  );
}
