// The entry point of web form detection, as far as the vault's form-detection data version
// uses it: a factory made over the rule archive, and the archive's stamp. The factory's
// analyzers and settings belong to form detection.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "wfd/file_reader_i.h"

namespace wfd {

class AnalyzerFactory {
public:
    // The stamp text that identifies the edition of the loaded archive.
    std::string get_db_stamp() const;
};

// Reads and checks the rule archive through reader, which is borrowed and must outlive the
// factory. A failure (an archive too short to hold its first field, an empty file
// included) is thrown.
boost::shared_ptr<AnalyzerFactory> create_analyzer_factory(FileReaderI* reader);

}  // namespace wfd
