#pragma once

#include "src/config/asset_table.h"

namespace quenzo::config {

// The pages compiled into the program; defined by the generated quenzo_asset_table library.
const AssetTable& embedded_asset_table();

}  // namespace quenzo::config
