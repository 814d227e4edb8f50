// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The readers of run files and states say what is wrong in English lines ("'NAME': problem"),
// which the batch interface prints as they are. The window says it in Russian: the file named,
// the common problems translated, any other detail quoted as the reader gave it.

#include <QString>
#include <string>

namespace necksim {

// "'/a/b.json': not valid JSON (parse error at line 1, column 2: ...)" becomes
// "Файл «/a/b.json» не загружен: это не JSON (ошибка разбора в строке 1, столбце 2: ...)".
QString WindowFileProblem(const std::string& message);

}  // namespace necksim
