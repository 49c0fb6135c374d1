// The pages' own client and signed-in user, for suites that drive the pages' stores against
// the real server.
import type PocketBase from "pocketbase";
import { pb } from "../../../web/shell/pb";
import { currentUserOf, useUserStore } from "../../../web/shell/access/userStore";
import type { TestServer } from "./server";
import { signInMember, type MemberSpec } from "./fixtures";

/** The terminal's member in the pages' suites: every right. */
export const BOSS = {
  email: "boss@quenzo.test",
  name: "Boss",
  role: "admin",
  role_key: "admin",
} satisfies MemberSpec;

/** Points the pages at `url` and signs them in as `member`, as a terminal would be. */
export function signPagesInAs(member: PocketBase, url: string) {
  pb.baseURL = url;
  pb.authStore.save(member.authStore.token, member.authStore.record);
  useUserStore.setState({
    currentUser: currentUserOf(member.authStore.record as Record<string, unknown>),
  });
}

/** Creates the boss and signs the pages in as them at `url` (the server's own by default). */
export async function signPagesInAsBoss(
  server: TestServer,
  admin: PocketBase,
  url = server.url,
): Promise<PocketBase> {
  const boss = await signInMember(server, admin, BOSS);
  signPagesInAs(boss, url);
  return boss;
}
