/*
 * Holds the one shared choice of sort forms: it starts at the default for this build and
 * processor, and selections made here pass the same availability test before they are stored.
 */
#include "kernels/sorting/forms.h"

#include <initializer_list>

#include "kernels/vector_units.h"

namespace quillet {

bool sortFormsAvailable(SortForms forms) {
    switch (forms) {
        case SortForms::Portable:
            return true;
#ifdef QUILLET_X86_FORMS
        case SortForms::Assembly:
            return true;
        case SortForms::AssemblyAvx2:
            return hasAvx2();
#else
        case SortForms::Assembly:
        case SortForms::AssemblyAvx2:
            return false;
#endif
    }
    return false;
}

SortForms defaultSortForms() {
    // Order is preference: without AVX2 the first fails and Assembly, which needs no processor
    // check, is taken.
    for (SortForms forms : {SortForms::AssemblyAvx2, SortForms::Assembly})
        if (sortFormsAvailable(forms)) return forms;
    return SortForms::Portable;
}

namespace sorting {
// Set by a run-time call at start-up, so a sort in another file's static initializer may still
// read zero, which is AssemblyAvx2.
std::atomic<SortForms> formsInUse{defaultSortForms()};
}  // namespace sorting

void selectSortForms(SortForms forms) {
    sorting::formsInUse.store(sortFormsAvailable(forms) ? forms : defaultSortForms(), std::memory_order_relaxed);
}

SortForms selectedSortForms() { return sorting::formsInUse.load(std::memory_order_relaxed); }

}  // namespace quillet
