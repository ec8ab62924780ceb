#include "Forms.h"

namespace tellura::Forms {

void registerAllForms()
{
}

} // namespace tellura::Forms
