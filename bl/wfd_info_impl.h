// vlt::bl::WfdInfoImpl, the vault module's vlt::bl::IWfdInfo: each call opens the rule
// archive anew, lets web form detection load it through a FileReader and answers its stamp.
// Nothing is kept between calls, so calls from several threads do not meet.
//
// The class is a template over the way it reaches form detection, FormDetection, whose
// static CreateAnalyzerFactory(wfd::FileReaderI*) answers a shared pointer to a factory with
// get_db_stamp(); WfdInfoImpl is the instance over the form-detection library.
#pragma once

#include <string>
#include <utility>

#include "bl/bl_trace.h"
#include "bl/check_result.h"
#include "bl/exception_dispatching.h"
#include "bl/file_reader.h"
#include "bl/wfd_info.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/text_conversion.h"
#include "wfd/analyzer_factory.h"

namespace vlt::bl {

template <class FormDetection>
class WfdInfoImplT : public IWfdInfo, public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
public:
    static constexpr oxa::clsid_t kClsid = 0xc91bc93du;
    using interfaces = oxa::interface_list<IWfdInfo>;
    using creation_policy = oxa::LocatorObjectFactory;

    explicit WfdInfoImplT(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {}

    // Any failure (the path, the open, the archive, the stamp's text) is traced at level
    // 300 and answered with 0x8000004b; the code of the failure is not handed on. A file
    // that does not exist is created empty by the open, and form detection then refuses it.
    oxa::result_t GetWfdDatabaseVersion(const oxa::string16_t& path, oxa::string16_t& version) override {
        Trace(GetTracer(), oxa::ITracer::kDebug, VLT_BL_TRACE_SITE, "GetWfdDatabaseVersion");
        try {
            // Declared in this order so that the factory goes before the reader it reads.
            details::FileReader reader(path);
            auto factory = FormDetection::CreateAnalyzerFactory(&reader);
            if (!factory) throw oxa::CheckResultFailedException(__FILE__, __LINE__, oxa::eFail);
            const std::string stamp = factory->get_db_stamp();
            oxa::string16_t text;
            VLT_BL_CHECK_RESULT(
                oxa::text::ConvertEx<oxa::text::Utf8CharConverter, oxa::text::Utf16CharConverter>(stamp, text));
            version = std::move(text);
            return oxa::sOk;
        } catch (...) {
            try {
                (void)ManageContextException(GetServiceLocator(), oxa::string8_t("GetWfdDatabaseVersion"));
            } catch (...) {
                // Reporting failed as well; the answer stays the same.
            }
            return oxa::eFail;
        }
    }
};

// Form detection as the library offers it.
struct FormDetectionLibrary {
    static boost::shared_ptr<wfd::AnalyzerFactory> CreateAnalyzerFactory(wfd::FileReaderI* reader) {
        return wfd::create_analyzer_factory(reader);
    }
};

using WfdInfoImpl = WfdInfoImplT<FormDetectionLibrary>;

}  // namespace vlt::bl
