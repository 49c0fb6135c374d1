#pragma once
#include <QString>

namespace quenzo::shell {

// The page side of the bridge that the host injects before any page script runs: it defines
// window.__QUENZO__ (invoke, listen, unlisten) at once and queues calls until the web channel is
// up.
QString bridge_bootstrap_script();

}  // namespace quenzo::shell
