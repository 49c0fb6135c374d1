#include "server/cli/cli.h"

#include <signal.h>

#include <future>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "server/api/context.h"
#include "server/core/log.h"
#include "server/db/store.h"
#include "server/exercise/review_mode.h"
#include "server/ext/extensions.h"
#include "server/http/server.h"
#include "server/jobs/scheduler.h"
#include "server/realtime/broker.h"
#include "server/records/migrations.h"

namespace qz::cli {

using nlohmann::json;

namespace {

struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::string option(const std::string& key, const std::string& fallback) const {
    auto it = options.find(key);
    return it == options.end() ? fallback : it->second;
  }
};

// Accepts "--key=value", "--key value" and bare "--flag".
Args parse(const std::vector<std::string>& args) {
  static const std::set<std::string> kFlags = {"dev"};
  Args out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) == 0 && a.size() > 2) {
      auto eq = a.find('=');
      if (eq != std::string::npos) {
        out.options[a.substr(2, eq - 2)] = a.substr(eq + 1);
      } else if (kFlags.count(a.substr(2)) || i + 1 >= args.size()) {
        out.options[a.substr(2)] = "true";
      } else {
        out.options[a.substr(2)] = args[++i];
      }
    } else {
      out.positional.push_back(a);
    }
  }
  return out;
}

int usage() {
  std::cerr << "Usage:\n"
               "  pocketbase migrate up --dir DIR --migrationsDir DIR\n"
               "  pocketbase superuser upsert EMAIL PASSWORD|- --dir DIR\n"
               "  pocketbase serve --http=ADDR:PORT --dir DIR --migrationsDir DIR --hooksDir DIR\n";
  return 2;
}

int migrate(const Args& a) {
  if (a.positional.size() < 2 || a.positional[1] != "up") return usage();
  db::Store store(a.option("dir", "pb_data"));
  add_migration_steps();
  auto report = records::apply_migrations(store, a.option("migrationsDir", "pb_migrations"));
  for (const auto& f : report.applied) std::cout << "Applied " << f << "\n";
  if (report.applied.empty()) std::cout << "No new migrations to apply.\n";
  return 0;
}

int superuser(const Args& a) {
  if (a.positional.size() < 3 || a.positional[1] != "upsert") return usage();
  std::string email = a.positional[2];
  std::string password = a.positional.size() > 3 ? a.positional[3] : "-";
  // "-" keeps the password off the command line: it comes on standard input.
  if (password == "-") {
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
  }
  db::Store store(a.option("dir", "pb_data"));
  auto s = store.schema();
  const schema::Collection* su = s->find(schema::kSuperusers);
  records::Requester root;
  root.auth = {{"collectionName", schema::kSuperusers}, {"id", ""}};
  std::promise<bool> done;
  std::string failure;
  store.writer().submit(db::WriteJob{
      [&](db::WriteContext& ctx) -> bool {
        try {
          auto st = ctx.conn.prepare("SELECT id FROM _superusers WHERE email = ? COLLATE NOCASE");
          st.bind(1, email);
          json body = {{"email", email}, {"password", password}};
          if (st.step())
            records::update_record(ctx, store, *s, *su, st.text(0), body, root);
          else
            records::create_record(ctx, store, *s, *su, body, root);
          return true;
        } catch (const ApiError& e) {
          failure = e.what();
          for (auto& [field, err] : e.data.items())
            failure += " " + field + ": " + err.value("message", "");
        } catch (const std::exception& e) {
          failure = e.what();
        }
        return false;
      },
      [&](bool ok) { done.set_value(ok); }});
  if (!done.get_future().get()) {
    std::cerr << "Failed to upsert superuser: "
              << (failure.empty() ? "the change was not saved" : failure) << "\n";
    return 1;
  }
  std::cout << "Successfully saved superuser \"" << email << "\"!\n";
  return 0;
}

// Leaves the whole database in data.db and an empty -wal, so a copy of the folder taken after
// the stop holds every commit.
void checkpoint(db::Store& store) {
  try {
    db::Connection conn(store.database_file());
    auto st = conn.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
    if (st.step() && st.integer(0) != 0) log::error("WAL checkpoint at shutdown was blocked");
  } catch (const std::exception& e) {
    log::error(std::string("WAL checkpoint at shutdown failed: ") + e.what());
  }
}

int serve(const Args& a) {
  std::string http = a.option("http", "127.0.0.1:8090");
  auto colon = http.rfind(':');
  if (colon == std::string::npos) {
    std::cerr << "Invalid --http address \"" << http << "\" (expected ADDR:PORT)\n";
    return 2;
  }
  std::string host = http.substr(0, colon);
  if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
  int port = std::atoi(http.substr(colon + 1).c_str());
  if (port < 0 || port > 65535) {
    std::cerr << "Invalid port in --http \"" << http << "\"\n";
    return 2;
  }
  log::set_debug(a.option("dev", "false") == "true");

  // Signals go to one waiting thread, not to whichever thread happens to run.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  db::Store store(a.option("dir", "pb_data"));
  // A failed schema file is reported but does not keep the server down: the host has already
  // logged the failed `migrate up`, and the pages are better served by an older schema than none.
  add_migration_steps();
  try {
    records::apply_migrations(store, a.option("migrationsDir", "pb_migrations"));
  } catch (const std::exception& e) {
    std::cerr << "Migrations failed: " << e.what() << std::endl;
  }
  http::Router router;
  api::add_all_routes(router, store);
  realtime::Broker broker(store);
  broker.add_routes(router);
  // Domain routes and hooks, registered before the server listens.
  api::Routes routes(router, store);
  add_extensions(routes, store.hooks());
  jobs::Scheduler scheduled(store);
  add_jobs(scheduled);
  // While an archived exercise is reviewed nothing may write: requests and jobs alike.
  scheduled.hold_while([] { return exercise::review_mode().active(); });
  http::Server server(router);
  server.set_gate([](const http::Request& req) { return exercise::review_mode().refuse(req); });
  unsigned short bound = 0;
  try {
    bound = server.listen(host, static_cast<unsigned short>(port));
  } catch (const std::exception& e) {
    std::cerr << "Cannot listen on " << http << ": " << e.what() << "\n";
    return 1;
  }
  std::cout << "Server started at http://" << host << ":" << bound << std::endl;

  std::thread waiter([&] {
    int sig = 0;
    sigwait(&signals, &sig);
    server.stop();
  });
  scheduled.start();
  server.run();
  // The loop also ends when stopped from elsewhere; wake the waiter so it can be joined.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  // Requests are answered and streams closed; let the last writes commit (their events still
  // reach the broker, which outlives the writer here), then fold the WAL into the database.
  scheduled.stop();
  store.writer().stop();
  checkpoint(store);
  return 0;
}

}  // namespace

int run(const std::vector<std::string>& raw) {
  Args a = parse(raw);
  if (a.positional.empty()) return usage();
  try {
    const std::string& cmd = a.positional[0];
    if (cmd == "migrate") return migrate(a);
    if (cmd == "superuser") return superuser(a);
    if (cmd == "serve") return serve(a);
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << "\n";
    return 1;
  }
  return usage();
}

}  // namespace qz::cli
