import { MoreVertical } from "lucide-react";
import { usePermission } from "../shell/access/usePermission";
import type { StaffUser } from "../shell/access/usersApi";
import { useTranslation } from "../i18n/translation";
import {
  Badge,
  Button,
  Card,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from "../ui";
import { Avatar } from "./Avatar";
import { photoUrl } from "./StaffModal";

/** One member on the staff screen, with the actions the signed-in user may take on them. */
export function MemberCard({
  member,
  lastAdmin,
  onEdit,
  onToggle,
  onDelete,
}: {
  member: StaffUser;
  lastAdmin: boolean;
  onEdit: () => void;
  onToggle: () => void;
  onDelete: () => void;
}) {
  const { t } = useTranslation();
  const { check } = usePermission();
  const lockedOff = lastAdmin && member.isActive;
  const lastAdminHint = t(
    "staff.last_admin_tooltip",
    "At least one active administrator is required.",
  );
  return (
    <Card
      className="flex flex-col gap-4 p-4"
      data-testid="staff-card"
      data-name={member.name}
      role="article"
    >
      <div className="flex items-center gap-3">
        <Avatar name={member.name} photo={photoUrl(member)} />
        <div className="flex min-w-0 flex-1 flex-col items-start gap-1">
          <strong className="max-w-full truncate font-semibold">
            <bdi>@{member.name}</bdi>
          </strong>
          <Badge variant="secondary">{t(`staff.role_name_${member.role}`, member.role)}</Badge>
        </div>
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button
              variant="ghost"
              size="icon"
              className="size-control-sm"
              aria-label={`${t("common.actions", "Actions")} ${member.name}`}
            >
              <MoreVertical className="size-4" aria-hidden="true" />
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent>
            {check("user_edit") ? (
              <>
                <DropdownMenuItem onSelect={onEdit}>{t("staff.edit", "Edit")}</DropdownMenuItem>
                <DropdownMenuItem
                  disabled={lockedOff}
                  title={lockedOff ? lastAdminHint : undefined}
                  onSelect={onToggle}
                >
                  {member.isActive
                    ? t("staff.deactivate", "Deactivate")
                    : t("staff.activate", "Activate")}
                </DropdownMenuItem>
              </>
            ) : null}
            {check("user_delete") ? (
              <DropdownMenuItem
                destructive
                disabled={lastAdmin}
                title={lastAdmin ? lastAdminHint : undefined}
                onSelect={onDelete}
              >
                {t("staff.delete", "Delete")}
              </DropdownMenuItem>
            ) : null}
          </DropdownMenuContent>
        </DropdownMenu>
      </div>
      <dl className="grid grid-cols-[auto_1fr] items-center gap-x-4 gap-y-2 text-sm">
        <dt className="text-muted-foreground">{t("staff.status", "Status")}</dt>
        <dd>
          <Badge variant={member.isActive ? "success" : "destructive"}>
            {member.isActive ? t("staff.active", "Active") : t("staff.inactive", "Inactive")}
          </Badge>
        </dd>
        <dt className="text-muted-foreground">{t("staff.permissions", "Permissions")}</dt>
        <dd>
          {member.role === "admin"
            ? t("staff.full_access", "Full Access")
            : t("staff.items_count", "{{count}} items", { count: member.permissions.length })}
        </dd>
      </dl>
    </Card>
  );
}
