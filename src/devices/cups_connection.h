#pragma once
// The link to the CUPS scheduler named by the usual settings (CUPS_SERVER, client.conf, else the
// local socket). One connection per operation, closed with it.

#include <cups/cups.h>

#include <memory>
#include <string>

namespace quenzo::devices {

struct HttpClose {
  void operator()(http_t* http) const { ::httpClose(http); }
};
using CupsConnection = std::unique_ptr<http_t, HttpClose>;

struct DestFree {
  void operator()(cups_dest_t* dest) const { ::cupsFreeDests(1, dest); }
};
using CupsDest = std::unique_ptr<cups_dest_t, DestFree>;

// Null when the scheduler cannot be reached; cups_error_text() then says why.
CupsConnection connect_to_cups();

// CUPS's text for the calling thread's last error: "The printer or class does not exist.
// (IPP status 0x0406)".
std::string cups_error_text();

}  // namespace quenzo::devices
