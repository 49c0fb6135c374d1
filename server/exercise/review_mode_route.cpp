// POST /api/admin/review-mode {"reviewing": bool}: the host's switch (superuser only).
#include "server/exercise/admin_common.h"
#include "server/exercise/exercise_routes.h"

namespace qz::exercise {

void add_review_mode_route(api::Routes& routes, Services services) {
  // The route keeps a pointer to the switch itself, since the services parameter is gone once this
  // function returns.
  ReviewMode* review = &services.review;
  routes.add("POST", "/api/admin/review-mode", api::TxMode::None,
             [review](api::RouteContext& rc) -> Response {
               if (!rc.superuser()) return refusal(403, "forbidden");
               // Only a real JSON boolean is accepted: a missing value or the text "true" is
               // refused, and the switch stays as it was.
               if (!rc.body.is_object() || !rc.body.contains("reviewing") ||
                   !rc.body["reviewing"].is_boolean())
                 return refusal(400, "invalid_request");
               review->set(rc.body["reviewing"].get<bool>());
               return Response::json(200, {{"reviewing", review->active()}});
             });
}

}  // namespace qz::exercise
