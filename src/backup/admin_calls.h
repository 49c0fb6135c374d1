#pragma once
// The host's superuser calls to its own data server around restores and reviews: consuming the
// restore grant a member earned with the security PIN, and the read-only switch of a review; and
// consuming the grant that lets the online link move to another address.

#include <filesystem>
#include <optional>
#include <string>

#include "src/backup/restore.h"
#include "src/data_server/superuser_credentials.h"

namespace quenzo::backup {

struct AdminAccess {
  SuperuserCredentials credentials;
  std::filesystem::path pb_data;  // proves the server answering is this terminal's
  std::uint64_t health_wait_seconds = 5;
};

inline constexpr std::string_view kRestoreNotGrantedText =
    "restore_not_granted: The restore was not confirmed with a security PIN. Enter your PIN and "
    "try again.";

// Nothing when a member was granted a restore in the last few minutes (the grant is used up);
// otherwise the refusal text.
std::optional<std::string> consume_restore_grant(const AdminAccess& access);

// Uses up the grant a member with settings.manage asked the data server for before moving the
// online link: nothing when there was one in the last few minutes; otherwise `refused`, or the
// text of the failure to ask.
std::optional<std::string> consume_cloud_link_grant(const AdminAccess& access,
                                                    std::string_view refused);

// Turns the data server's review (read-only) switch on or off; answers the failure text.
std::optional<std::string> set_server_review_mode(const AdminAccess& access, bool reviewing);

// The restore of `qbk` asks the data server for a member's grant first. A review's return to
// the live data has no PIN step (the banner's button), so it goes without one, but only for the
// recorded return point lying in a backup folder. The review's read-only switch is lifted before
// that return and set again whenever the server comes back with archived data. A review whose
// archive was never put in place (its restore failed or rolled back) is removed: the live data
// stays writable.
void add_restore_guards(RestoreHost& restore, const std::filesystem::path& qbk,
                        const AdminAccess& access);

// After a launch of the data server: while exercise_review.json says a review is under way, turns
// the server's read-only switch on once it answers, on a thread of its own (failures logged).
void keep_review_mode_after_launch(const std::filesystem::path& data_root,
                                   const SuperuserCredentials& credentials);

}  // namespace quenzo::backup
