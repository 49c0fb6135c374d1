#include "server/ext/extensions.h"

#include "server/promotions/claim_usage.h"

namespace qz {

void add_extensions(api::Routes& routes, db::Hooks& hooks) {
  // One line per domain; each domain keeps its routes and hooks in its own folder.
  promotions::add_routes(routes);
  promotions::add_hooks(hooks);
}

}  // namespace qz
