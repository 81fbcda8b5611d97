// Round trip of the controller's composite map through the map file format: writing the same map
// twice gives the same bytes, and reading them back gives the map that was fetched.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "system/io/memory_read_stream.h"
#include "system/io/memory_write_stream.h"
#include "test_utils.h"
#include "vexa/robot_platforms/objects/composite_map.h"
#include "vexa/robot_platforms/objects/composite_map_reader.h"
#include "vexa/robot_platforms/objects/composite_map_writer.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"
#include "ximb_test_help.h"

using vexa::robot_platforms::VelmarisCorePlatform;
using vexa::robot_platforms::objects::CompositeMap;
using vexa::robot_platforms::objects::CompositeMapReader;
using vexa::robot_platforms::objects::CompositeMapWriter;
using vexa::robot_platforms::objects::test::XimbTestHelp;
using vexa::system::io::MemoryReadStream;
using vexa::system::io::MemoryWriteStream;

// SetUp fetches the map once per case and writes it; both cases compare against these two members.
class VelmarisTestXimb : public testing::Test {
protected:
    // Without a fetched and written map there is nothing to compare: the case fails here.
    void SetUp() override {
        VelmarisCorePlatform platform;
        // ASSERT_NO_FATAL_FAILURE returns from SetUp when connecting records a fatal failure, and
        // GoogleTest then skips the case body.
        ASSERT_NO_FATAL_FAILURE(connectPlatform(platform));
        try {
            // Any std::exception from fetching or writing ends in the FAIL below, which also skips
            // the body.
            origCompositeMap_ = boost::make_shared<CompositeMap>(platform.getCompositeMap());
            MemoryWriteStream stream(512);
            CompositeMapWriter writer;
            writer.saveStream(stream, *origCompositeMap_);
            // tell() gives the write position, so only the bytes written are copied, not the whole
            // buffer.
            origXimbData_.assign(stream.buffer(), stream.buffer() + stream.tell());
        } catch (const std::exception& e) {
            FAIL() << "cannot fetch and write the controller's composite map: " << e.what();
        }
    }
    void TearDown() override {}

    boost::shared_ptr<CompositeMap> origCompositeMap_;
    std::vector<std::uint8_t> origXimbData_;
};

TEST_F(VelmarisTestXimb, saveToStream) {
    std::vector<std::uint8_t> resXimb;
    {
        MemoryWriteStream stream(512);
        CompositeMapWriter writer;
        std::string errMsg;
        // This overload reports through errMsg and the bool; the case needs an empty message and
        // true.
        const bool res = writer.saveStream(errMsg, stream, *origCompositeMap_);
        ASSERT_EQ(errMsg, "");
        ASSERT_TRUE(res);
        resXimb.assign(stream.buffer(), stream.buffer() + stream.tell());
    }
    // Sizes first, so a length difference shows as two counts before the byte comparison.
    ASSERT_EQ(origXimbData_.size(), resXimb.size());
    ASSERT_TRUE(resXimb == origXimbData_);
}

TEST_F(VelmarisTestXimb, loadFromStream) {
    MemoryReadStream stream(origXimbData_, MemoryReadStream::MemoryReadStreamFlagCopy);
    CompositeMapReader reader;
    std::string errMsg;
    const boost::shared_ptr<CompositeMap> resCmpstMap = reader.loadStream(errMsg, stream);
    ASSERT_EQ(errMsg, "");
    ASSERT_TRUE(resCmpstMap);
    // Reads the stored bytes back and compares the result field by field with the fetched map.
    XimbTestHelp::testAssertEqual(*resCmpstMap, *origCompositeMap_);
}
