import { BackupRestore } from "../../backup/BackupRestore";

export default function BackupSection() {
  return <BackupRestore variant="page" />;
}
