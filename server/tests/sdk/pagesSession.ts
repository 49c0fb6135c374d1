// The pages' own client and signed-in user, for suites that drive the pages' stores against
// the real server.
import type PocketBase from "pocketbase";
import { pb } from "../../../web/shell/pb";
import {
  currentUserOf,
  useUserStore,
} from "../../../web/shell/access/userStore";

/** Points the pages at `url` and signs them in as `member`, as a terminal would be. */
export function signPagesInAs(member: PocketBase, url: string) {
  pb.baseURL = url;
  pb.authStore.save(member.authStore.token, member.authStore.record);
  useUserStore.setState({
    currentUser: currentUserOf(
      member.authStore.record as Record<string, unknown>,
    ),
  });
}
