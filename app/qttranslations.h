// Qt's own texts (the file dialogs, the Yes/No buttons) in Chinese, like the
// rest of the program.
#pragma once

// Installs Qt's Chinese translations once; false when they are not
// installed (Qt then speaks English).
bool LoadQtTranslations();
