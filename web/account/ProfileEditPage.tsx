import { ArrowLeft, RotateCcw, RotateCw } from "lucide-react";
import { useRef, useState } from "react";
import { Link, useNavigate } from "react-router";
import { useTranslation } from "../i18n/translation";
import { Button, Card, CardContent, Field, FormDialog, Input, TitledCard } from "../ui";
import { ProfileHeader } from "./ProfilePage";
import { SAMPLE_PERSON, SAMPLE_PHOTO, straightenDegrees, type ProfileForm } from "./sampleContent";

const SAMPLE_AVATAR = "/placeholder.svg";

/** `/profile/edit`: a form over sample values and a photo dialog; nothing is stored. */
export default function ProfileEditPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [form, setForm] = useState<ProfileForm>(SAMPLE_PERSON);
  const [photo, setPhoto] = useState(SAMPLE_PHOTO);
  const [editing, setEditing] = useState<string | null>(null);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [zoom, setZoom] = useState(1);
  const [straighten, setStraighten] = useState(50);
  const fileInput = useRef<HTMLInputElement>(null);
  const name = `${SAMPLE_PERSON.firstName} ${SAMPLE_PERSON.lastName}`;

  const field = (key: keyof ProfileForm, textKey: string, label: string, placeholder?: string) => (
    <Field label={t(textKey, label)}>
      <Input
        type={key === "email" ? "email" : "text"}
        value={form[key]}
        placeholder={placeholder}
        onChange={(e) => setForm({ ...form, [key]: e.target.value })}
      />
    </Field>
  );
  const choose = (file: File | undefined) => {
    if (!file) return;
    const reader = new FileReader();
    reader.onload = () => {
      setEditing(String(reader.result));
      setDialogOpen(true);
    };
    reader.readAsDataURL(file);
  };
  const closeDialog = () => {
    setDialogOpen(false);
    setEditing(null);
    setZoom(1);
    setStraighten(50);
  };

  return (
    <div className="flex min-h-screen flex-col gap-4 bg-background pb-8">
      <ProfileHeader photo={photo} />
      <div className="flex items-center gap-2 px-gutter">
        <Link to="/profile" aria-label={t("common.back", "Back")}>
          <ArrowLeft className="h-5 w-5 rtl:rotate-180" />
        </Link>
        <h1 className="text-xl font-semibold">{t("profile.edit_profile", "Edit Profile")}</h1>
      </div>
      <div className="grid gap-4 px-gutter lg:grid-cols-3">
        <TitledCard
          title={t("profile.profile_photo", "Profile Photo")}
          contentClassName="flex flex-col items-center gap-3"
        >
          <img
            src={photo}
            alt={name}
            className="h-24 w-24 rounded-full object-cover"
            data-testid="current-photo"
          />
          <p className="text-xs text-muted-foreground">
            {t("profile.photo_requirements", "JPG or PNG, < 5 MB.")}
          </p>
          <div className="flex gap-2">
            <Button variant="outline" onClick={() => setPhoto(SAMPLE_AVATAR)}>
              {t("profile.delete", "Delete")}
            </Button>
            <Button onClick={() => fileInput.current?.click()}>
              {t("profile.update", "Update")}
            </Button>
            <input
              ref={fileInput}
              type="file"
              accept="image/jpeg,image/png"
              className="hidden"
              data-testid="photo-file"
              onChange={(e) => {
                choose(e.target.files?.[0]);
                e.target.value = "";
              }}
            />
          </div>
        </TitledCard>
        <Card className="lg:col-span-2">
          <CardContent className="grid gap-3 pt-6 md:grid-cols-2">
            {field("firstName", "profile.first_name", "First Name")}
            {field("lastName", "profile.last_name", "Last Name")}
            {field("email", "profile.email", "Email")}
            {field("city", "profile.city", "City")}
            {field("phone", "profile.phone", "Phone")}
            {field("state", "profile.state", "State")}
            {field("postCode", "profile.post_code", "Post Code")}
            <div className="md:col-span-2 font-medium">
              {t("profile.social_media", "Social Media")}
            </div>
            {field("facebook", "profile.facebook", "Facebook", name)}
            {field("instagram", "profile.instagram", "Instagram")}
            {field("linkedin", "profile.linkedin", "Linkedin")}
            {field("twitter", "profile.twitter", "Twitter", "@nadia_b")}
            {field("tiktok", "profile.tiktok", "Tiktok")}
            <div className="flex gap-2 md:col-span-2">
              <Button variant="outline" onClick={() => navigate("/profile")}>
                {t("profile.discard_changes", "Discard Changes")}
              </Button>
              <Button onClick={() => navigate("/profile")} data-testid="save-profile">
                {t("profile.save_changes", "Save Changes")}
              </Button>
            </div>
          </CardContent>
        </Card>
      </div>
      <FormDialog
        open={dialogOpen}
        onOpenChange={(open) => !open && closeDialog()}
        title={t("profile.edit_photo", "Edit Photo")}
      >
        <div className="flex flex-col items-center gap-3">
          <div className="h-40 w-40 overflow-hidden rounded-full">
            <img
              src={editing ?? photo}
              alt={name}
              data-testid="photo-preview"
              className="h-full w-full object-cover"
              style={{ transform: `scale(${zoom}) rotate(${straightenDegrees(straighten)}deg)` }}
            />
          </div>
          <p className="text-xs text-muted-foreground">
            {t("profile.drag_to_reposition", "Drag to reposition photo")}
          </p>
          <label className="flex w-full items-center gap-2 text-sm">
            {t("profile.zoom", "Zoom")}
            <input
              type="range"
              min={1}
              max={3}
              step={0.1}
              value={zoom}
              className="flex-1"
              onChange={(e) => setZoom(Number(e.target.value))}
            />
            {zoom.toFixed(1)}
          </label>
          <label className="flex w-full items-center gap-2 text-sm">
            {t("profile.straighten", "Straighten")}
            <input
              type="range"
              min={0}
              max={100}
              step={1}
              value={straighten}
              className="flex-1"
              onChange={(e) => setStraighten(Number(e.target.value))}
            />
            {straighten}
          </label>
          <div className="flex gap-2">
            <Button variant="outline" size="icon" aria-label="Rotate left">
              <RotateCcw className="h-4 w-4" />
            </Button>
            <Button variant="outline" size="icon" aria-label="Rotate right">
              <RotateCw className="h-4 w-4" />
            </Button>
          </div>
          <Button
            data-testid="update-photo"
            onClick={() => {
              if (editing) setPhoto(editing);
              closeDialog();
            }}
          >
            {t("profile.update_photo", "Update Photo")}
          </Button>
        </div>
      </FormDialog>
    </div>
  );
}
