import { pb } from "../../pb";
import { resetAccessReuseForTests } from "../sessionGuard";
import { useUserStore, type CurrentUser } from "../userStore";
import { fakeToken, installFakeFetch, type Answer } from "./fakeFetch";
import { testMember } from "./member";

/** The stand-in server's answer to a session check: the member's session is good. */
export const acceptedSession = (): Answer => ({
  status: 200,
  body: { token: fakeToken(), record: { id: "u1", collectionName: "users" } },
});

/**
 * A signed-in member whose session the stand-in server accepts, so guarded pages render.
 * Returns the stand-in server; a test's `afterEach` clears `pb.authStore` and the stubbed fetch.
 */
export function signInTestMember(member: CurrentUser = testMember()) {
  const server = installFakeFetch();
  server.answerWith(acceptedSession);
  resetAccessReuseForTests();
  useUserStore.setState({ isHydrated: true, currentUser: member });
  pb.authStore.save(fakeToken(), null);
  return server;
}
