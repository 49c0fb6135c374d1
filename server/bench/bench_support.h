// Pieces every loopback benchmark of the data server uses: one blocking keep-alive HTTP
// connection and a keep-alive load of many connections.
#pragma once

#include <algorithm>
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qz::bench {

// One row of scripts/bench.sh's table, printed as a line it collects: `value` (in `unit`) beside
// `floor`, the same work done the plainest way in the same run, and the goal as a bound on
// value / floor (`op` "<=" or ">=", "" for none). With no floor (0) the bound is on the value.
inline void figure(const std::string& name, double value, double floor, const std::string& unit,
                   const std::string& op, double bound) {
  nlohmann::json row = {
      {"name", name}, {"value", value}, {"unit", unit}, {"op", op}, {"bound", bound}};
  if (floor > 0) row["floor"] = floor;
  std::printf("[figure] %s\n", row.dump().c_str());
  std::fflush(stdout);
}

// The p quantile (0 to 1) of some timings, by the nearest rank; 0 for none.
inline double percentile(std::vector<double> ms, double p) {
  if (ms.empty()) return 0;
  std::sort(ms.begin(), ms.end());
  auto rank = static_cast<std::size_t>(p * static_cast<double>(ms.size() - 1) + 0.5);
  return ms[std::min(rank, ms.size() - 1)];
}

// A query value with every byte but letters and digits percent-encoded.
inline std::string url_encode(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

struct HttpConnection {
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket sock{io};
  boost::beast::flat_buffer buf;

  // Beast reads what the buffer can take: reserved, a page of answers arrives in one read, as a
  // browser reads it, not in 512-byte pieces.
  HttpConnection() { buf.reserve(64 * 1024); }

  // Connects to the benchmark's server on this machine.
  void connect(unsigned short port) {
    sock.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
  }

  boost::beast::http::response<boost::beast::http::string_body> send(boost::beast::http::verb verb,
                                                                     const std::string& target,
                                                                     const std::string& body,
                                                                     const std::string& token) {
    namespace bhttp = boost::beast::http;
    bhttp::request<bhttp::string_body> req{verb, target, 11};
    req.set(bhttp::field::host, "127.0.0.1");
    if (!token.empty()) req.set(bhttp::field::authorization, token);
    if (!body.empty()) {
      req.set(bhttp::field::content_type, "application/json");
      req.body() = body;
    }
    req.prepare_payload();
    bhttp::write(sock, req);
    // No cap on the answer's size: the till's catalogue index is tens of megabytes.
    bhttp::response_parser<bhttp::string_body> parser;
    parser.body_limit(boost::none);
    bhttp::read(sock, buf, parser);
    return parser.release();
  }
};

// Keep-alive load over loopback: `connections` clients spread over `threads` threads each send
// `request` (the raw bytes of one HTTP/1.1 request) and read its whole answer, again and again,
// until `max_answers` answers in all or `duration`. The answer is parsed just enough to find its
// end and its status, so that the client costs as little as it can beside the server.
struct LoadResult {
  long answers = 0;
  long failures = 0;  // answers other than 200
  double seconds = 0;
  double rate() const { return seconds > 0 ? answers / seconds : 0; }
};

namespace detail {

// The length of a whole answer at the start of `data`, or 0 while incomplete.
inline std::size_t answer_length(std::string_view data, int& status) {
  auto head_end = data.find("\r\n\r\n");
  if (head_end == std::string_view::npos) return 0;
  status = data.size() > 12 ? std::atoi(std::string(data.substr(9, 3)).c_str()) : 0;
  std::size_t length = 0;
  std::string_view head = data.substr(0, head_end);
  for (std::size_t pos = head.find("\r\n"); pos != std::string_view::npos;
       pos = head.find("\r\n", pos + 2)) {
    std::string_view line = head.substr(pos + 2, head.find("\r\n", pos + 2) - pos - 2);
    if (line.size() > 15 && (line[0] == 'C' || line[0] == 'c') &&
        boost::beast::iequals(line.substr(0, 15), "content-length:"))
      length = static_cast<std::size_t>(std::atol(std::string(line.substr(15)).c_str()));
  }
  std::size_t total = head_end + 4 + length;
  return data.size() >= total ? total : 0;
}

inline boost::asio::awaitable<void> load_client(boost::asio::ip::tcp::endpoint ep,
                                                const std::string& request, std::atomic<long>& left,
                                                std::chrono::steady_clock::time_point deadline,
                                                std::atomic<long>& answers,
                                                std::atomic<long>& failures) {
  namespace asio = boost::asio;
  asio::ip::tcp::socket sock(co_await asio::this_coro::executor);
  co_await sock.async_connect(ep, asio::use_awaitable);
  sock.set_option(asio::ip::tcp::no_delay(true));
  std::string data;
  char chunk[16384];
  long mine = 0, bad = 0;
  while (left.fetch_sub(1) > 0 && std::chrono::steady_clock::now() < deadline) {
    co_await asio::async_write(sock, asio::buffer(request), asio::use_awaitable);
    int status = 0;
    std::size_t n = 0;
    while ((n = answer_length(data, status)) == 0) {
      std::size_t got = co_await sock.async_read_some(asio::buffer(chunk), asio::use_awaitable);
      data.append(chunk, got);
    }
    data.erase(0, n);
    ++mine;
    if (status != 200) ++bad;
  }
  answers += mine;
  failures += bad;
}

}  // namespace detail

inline LoadResult http_load(boost::asio::ip::tcp::endpoint ep, const std::string& request,
                            int connections, int threads, long max_answers,
                            std::chrono::steady_clock::duration duration) {
  namespace asio = boost::asio;
  std::atomic<long> left{max_answers}, answers{0}, failures{0};
  auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t)
    running.emplace_back([&, t] {
      asio::io_context io(1);
      for (int c = t; c < connections; c += threads)
        asio::co_spawn(io,
                       detail::load_client(ep, request, left, start + duration, answers, failures),
                       asio::detached);
      io.run();
    });
  for (auto& th : running) th.join();
  LoadResult out;
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  out.answers = answers;
  out.failures = failures;
  return out;
}

// The raw bytes of a keep-alive request.
inline std::string raw_request(const std::string& method, const std::string& target,
                               const std::string& token = "", const std::string& body = "") {
  std::string out = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (!token.empty()) out += "Authorization: " + token + "\r\n";
  if (!body.empty())
    out +=
        "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  return out + "\r\n" + body;
}

}  // namespace qz::bench
