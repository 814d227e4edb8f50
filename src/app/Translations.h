// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own texts (file dialogs, the buttons of message boxes) in Russian, as the window's texts
// are, whatever the user's locale.

namespace necksim {

// Installs Qt's Russian translations from Qt's translations folder into the running
// application; false when they are not installed (Qt's texts then stay English).
bool LoadQtTranslations();

}  // namespace necksim
