// A structured exception reaches the thread's translator, which throws the C++ exception that carries it
// on. Without a translator, or when the translator returns, it travels as WinTest::StructuredException.
#include "win/StructuredException.h"
#include "win/WinTestControl.h"

namespace {

_se_translator_function& ThreadTranslator() {
    thread_local _se_translator_function translator = nullptr;
    return translator;
}

} // namespace

_se_translator_function _set_se_translator(_se_translator_function translator) {
    const _se_translator_function previous = ThreadTranslator();
    ThreadTranslator() = translator;
    return previous;
}

void WinTest::RaiseStructuredException(DWORD code) {
    EXCEPTION_RECORD record{code, 0, nullptr, nullptr};
    EXCEPTION_POINTERS pointers{&record, nullptr};
    if (const _se_translator_function translator = ThreadTranslator())
        translator(code, &pointers);
    throw StructuredException{code};
}
