// A freshly reset host with Olvane loaded, and one old operation that is the host's current one.
#pragma once

#include "OlvaneLibrary.h"

#include "HostFixture.h"
#include "host/HostTestControl.h"
#include "mfc/ModuleState.h"

#include <algorithm>
#include <string_view>

class OlvaneFixture : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        ASSERT_NE(olvane_test::OlvaneHandle(), nullptr) << dlerror();
        hostResources = AfxGetResourceHandle();
    }

    // Adds an operation with this type text and kind to the list, with the names of an old add-in, and
    // makes it cur_op.
    long AddCurrentOp(std::u16string_view typeText, std::uint8_t kind) {
        operation op{};
        std::copy_n(typeText.begin(), std::min<std::size_t>(typeText.size(), 60), op.type_text);
        op.kind = kind;
        Fill(op.addin_name, u"OldAdditiveAddinWithAVeryLongNameIndeed");
        Fill(op.prm_entry, u"OldParameterEntryXYZ");
        Fill(op.geom_entry, u"OldGeometryEntryXYZ");
        Fill(op.regen_entry, u"OldRegenerationEntry");
        const long id = TpMainOpMgr.GetMainOpList().Add(op);
        cur_op = *TpMainOpMgr.GetMainOpList().OpByID(id);
        return id;
    }

    static HostTest::OperationNames ListedNames(long opId) {
        return HostTest::NamesOf(*TpMainOpMgr.GetMainOpList().OpByID(opId));
    }

    template <std::size_t N> static void Fill(char16_t (&field)[N], std::u16string_view text) {
        std::copy_n(text.begin(), std::min(text.size(), N), field);
    }

    HINSTANCE hostResources = nullptr;
};
