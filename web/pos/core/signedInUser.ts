import { useUserStore } from "../../shell/access/userStore";

/** The signed-in member's id and name for a log row; empty texts when nobody is signed in. */
export function signedInUser(): { id: string; name: string } {
  const user = useUserStore.getState().currentUser;
  return { id: user?.id ?? "", name: user?.name ?? "" };
}
