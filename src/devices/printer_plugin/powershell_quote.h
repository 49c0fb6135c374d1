#pragma once
// The PowerShell texts a Windows build of the printer and job commands runs. A printer name or job
// id is only ever a single-quoted literal, so no character of it can end the string or add script.

#include <string>
#include <string_view>

namespace quenzo::devices {

// '...' with every quote PowerShell honours inside such a literal (', U+2018 to U+201B) doubled.
std::string powershell_literal(std::string_view text);

// "Get-Printer -Name '...' | Select-Object ... | ConvertTo-Json" after the UTF-8 output switch;
// without a name, every printer.
std::string get_printers_script(std::string_view printer_name = {}, bool by_name = false);

// Get-PrintJob / Resume-PrintJob / Restart-PrintJob / Suspend-PrintJob / Remove-PrintJob with
// -PrinterName and, when given, -ID.
std::string job_script(std::string_view cmdlet, std::string_view printer_name,
                       std::string_view job_id, bool with_id, bool listing);

}  // namespace quenzo::devices
