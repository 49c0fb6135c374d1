#pragma once
// The pages' origin: the host's own scheme, answered from the compiled-in asset table.

#include <QWebEngineUrlSchemeHandler>

namespace quenzo::config {
class AssetTable;
}

namespace quenzo::shell {

inline constexpr char kAppScheme[] = "quenzo";
inline constexpr char kAppOrigin[] = "quenzo://app";

// Must run before the QApplication is created.
void register_app_scheme();

class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  AssetSchemeHandler(const config::AssetTable& table, QObject* parent);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  const config::AssetTable& table_;
};

}  // namespace quenzo::shell
