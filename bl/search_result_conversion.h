// The conversion of the items that one data-access search found into the search engine's
// Selection (the body of SearchEngine::Convert): item by item, in the order found, each kind
// goes to the converter of its row or is left out.
//
//   kind 0 to 4, 7 to 11   the engine's converter of that kind (table below)
//   5, 6, 12 to 17         bookmarks, addresses and bank cards, which a Selection does not
//                          hold: line "Convert" "Unsupported object of type " <kind>
//   any other              line "Convert" "Unexpected object of type " <kind> (signed)
//
// Both lines are written at level 300 through the given tracer, which is held for the
// length of one line; without a tracer, or when it refuses the level, the item is left out
// all the same. A converter leaves an empty entry, or one without its row's interface, out
// without a line. An exception of a converter ends the conversion: the partly built
// Selection is freed and the exception goes on to the caller unchanged.
//
// Engine supplies the ten converters as static members that this function can reach, each
// taking (Engine&, const vlt::dao::SearchResult&, Selection&):
//   0 ConvertWebAccount, 1 ConvertAppAccount, 2 ConvertWebAccountGroup,
//   3 ConvertAppAccountGroup, 4 ConvertLogin, 7 ConvertSecureMemo, 8 ConvertSecureMemoGroup,
//   9 ConvertIdentityRecord, 10 ConvertIdentitySection, 11 ConvertIdentity.
#pragma once

#include <cstdint>
#include <vector>

#include "bl/bl_trace.h"
#include "dao/search_types.h"
#include "oxa/itracer.h"
#include "oxa/rtl/iobject.h"

namespace vlt::bl {

template <class Selection, class Engine>
Selection ConvertSearchResults(Engine& engine, oxa::ITracer* tracer, const std::vector<vlt::dao::SearchResult>& items) {
    using Converter = void (*)(Engine&, const vlt::dao::SearchResult&, Selection&);
    // Indexed by kind; null where the kind has no place in a Selection.
    static constexpr Converter kConverters[] = {
        &Engine::ConvertWebAccount,      &Engine::ConvertAppAccount,     &Engine::ConvertWebAccountGroup,
        &Engine::ConvertAppAccountGroup, &Engine::ConvertLogin,          nullptr,
        nullptr,                         &Engine::ConvertSecureMemo,     &Engine::ConvertSecureMemoGroup,
        &Engine::ConvertIdentityRecord,  &Engine::ConvertIdentitySection, &Engine::ConvertIdentity,
        nullptr,                         nullptr,                        nullptr,
        nullptr,                         nullptr,                        nullptr,
    };
    constexpr std::uint32_t kKinds = sizeof(kConverters) / sizeof(kConverters[0]);

    Selection selection{};
    for (const vlt::dao::SearchResult& item : items) {
        const std::int32_t kind = item.type;
        // Negative kinds, taken as unsigned, fall beyond the table as well.
        if (static_cast<std::uint32_t>(kind) >= kKinds) {
            const oxa::objptr_t<oxa::ITracer> held(tracer);
            Trace(held.get(), oxa::ITracer::kError, "Convert", "Unexpected object of type ", kind);
            continue;
        }
        if (const Converter convert = kConverters[kind]) {
            convert(engine, item, selection);
            continue;
        }
        const oxa::objptr_t<oxa::ITracer> held(tracer);
        Trace(held.get(), oxa::ITracer::kError, "Convert", "Unsupported object of type ", kind);
    }
    return selection;
}

}  // namespace vlt::bl
