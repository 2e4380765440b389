#include "export/password_file.h"

namespace keswold {

void SaveListToFile(const QString&, const std::vector<std::string>&) {}

} // namespace keswold
