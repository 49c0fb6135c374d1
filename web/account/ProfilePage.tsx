import { ArrowLeft, Pencil } from "lucide-react";
import { useNavigate } from "react-router";
import { useTranslation } from "../i18n/translation";
import { Button, Card, CardContent, LabelledTable, TableCell, TableRow, TitledCard } from "../ui";
import { AccountHeader, Avatar, BellBadge } from "./AccountHeader";
import {
  SAMPLE_PERSON,
  SAMPLE_PHOTO,
  SAMPLE_PLACEMENTS,
  SAMPLE_RESTAURANT,
  SAMPLE_SHIFTS,
} from "./sampleContent";

export const PROFILE_BADGE = 2;

/** The header of the two profile pages: brand, the fixed badge and the sample person. */
export function ProfileHeader({ photo }: { photo: string }) {
  const { t } = useTranslation();
  const name = `${SAMPLE_PERSON.firstName} ${SAMPLE_PERSON.lastName}`;
  return (
    <AccountHeader
      brand={t("profile.brand_name", SAMPLE_RESTAURANT)}
      searchPlaceholder={t("profile.search_placeholder", "Search here")}
    >
      <BellBadge count={PROFILE_BADGE} />
      <div className="flex items-center gap-2">
        <Avatar src={photo} alt={name} />
        <div>
          <div className="text-sm font-medium">{name}</div>
          <div className="text-xs text-muted-foreground">{t("profile.cashier", "Cashier")}</div>
        </div>
      </div>
    </AccountHeader>
  );
}

/** `/profile`: a sample staff member's card, upcoming shifts and placements. */
export default function ProfilePage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const p = SAMPLE_PERSON;
  const name = `${p.firstName} ${p.lastName}`;
  const rows: [string, string, string][] = [
    ["profile.email", "Email", p.email],
    ["profile.phone", "Phone", p.phone],
    ["profile.city", "City", p.city],
    ["profile.state", "State", p.state],
    ["profile.post_code", "Post Code", p.postCode],
  ];
  return (
    <div className="flex min-h-screen flex-col gap-4 bg-background pb-8">
      <ProfileHeader photo={SAMPLE_PHOTO} />
      <div className="flex items-center gap-2 px-gutter">
        <button type="button" aria-label={t("common.back", "Back")} onClick={() => navigate(-1)}>
          <ArrowLeft className="h-5 w-5 rtl:rotate-180" />
        </button>
        <h1 className="text-xl font-semibold">{t("profile.title", "Profile")}</h1>
      </div>
      <div className="grid gap-4 px-gutter lg:grid-cols-3">
        <Card>
          <CardContent className="flex flex-col items-center gap-3 pt-6">
            <div className="relative">
              <img src={SAMPLE_PHOTO} alt={name} className="h-24 w-24 rounded-full object-cover" />
              <Pencil className="absolute bottom-0 end-0 h-5 w-5 rounded-full bg-primary p-1 text-primary-foreground" />
            </div>
            <div className="text-lg font-semibold">{name}</div>
            <div className="text-sm text-muted-foreground">{t("profile.cashier", "Cashier")}</div>
            <dl className="w-full divide-y text-sm">
              {rows.map(([key, label, value]) => (
                <div key={key} className="flex justify-between gap-3 py-2">
                  <dt className="text-muted-foreground">{t(key, label)}</dt>
                  <dd>{value}</dd>
                </div>
              ))}
            </dl>
            <div className="flex gap-2">
              {["Facebook", "Instagram", "LinkedIn"].map((network) => (
                <Button key={network} variant="outline" size="sm">
                  {network}
                </Button>
              ))}
            </div>
            <div className="flex w-full flex-col gap-2">
              <Button onClick={() => navigate("/profile/edit")} data-testid="edit-profile">
                {t("profile.edit_profile", "Edit Profile")}
              </Button>
              <Button variant="outline">{t("profile.end_shift", "End Shift")}</Button>
            </div>
          </CardContent>
        </Card>
        <div className="flex flex-col gap-4 lg:col-span-2">
          <TitledCard title={t("profile.upcoming_shift", "Upcoming Shift")}>
            <LabelledTable
              labels={[
                t("profile.date", "Date"),
                t("profile.clock_in", "Clock In"),
                t("profile.clock_out", "Clock Out"),
              ]}
            >
              {SAMPLE_SHIFTS.map((day) => (
                <TableRow key={day}>
                  <TableCell>{day}</TableCell>
                  <TableCell>08:00 AM</TableCell>
                  <TableCell>04:00 PM</TableCell>
                </TableRow>
              ))}
            </LabelledTable>
          </TitledCard>
          <TitledCard title={t("profile.placement_history", "Placement History")}>
            <LabelledTable
              labels={[
                t("profile.outlet_name", "Outlet Name"),
                t("profile.previous_pic", "Previous PIC"),
                t("profile.work_period", "Work Period"),
              ]}
            >
              {SAMPLE_PLACEMENTS.map((row) => (
                <TableRow key={row.period}>
                  <TableCell>{row.outlet}</TableCell>
                  <TableCell>{row.previous}</TableCell>
                  <TableCell>{row.period}</TableCell>
                </TableRow>
              ))}
            </LabelledTable>
          </TitledCard>
        </div>
      </div>
    </div>
  );
}
