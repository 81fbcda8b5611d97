#include <string>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "vexa/robot_platforms/objects/composite_map_exception.h"
#include "vexa/robot_platforms/objects/composite_map_writer.h"
#include "vexa/robot_platforms/objects/grid_map_layer.h"

namespace vexa::robot_platforms::test::composite_map_full_disk {

using namespace objects;

CompositeMap gridMapOfCells(int cells) {
    auto grid = boost::make_shared<GridMapLayer>();
    grid->setName("g");
    grid->setType(GridMapLayer::Type);
    grid->setDimension(Eigen::Vector2i(cells, 1));
    grid->setResolution(Eigen::Vector2f(0.05f, 0.05f));
    grid->mapData().resize(static_cast<std::size_t>(cells));
    for (int i = 0; i < cells; ++i) {
        grid->mapData()[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 251);
    }
    return CompositeMap(core::Metadata(), {grid});
}

// From a file smaller than the C library's buffer, whose loss shows only when the file is
// closed, to one that the disk refuses while it is written.
TEST(CompositeMapFullDiskTest, SaveFileToAFullDiskFailsInBothForms) {
    for (const int cells : {1000, 100000, 10000000}) {
        SCOPED_TRACE(cells);
        const CompositeMap map = gridMapOfCells(cells);
        CompositeMapWriter writer;
        std::string error;
        EXPECT_FALSE(writer.saveFile(error, "/dev/full", map));
        EXPECT_FALSE(error.empty());
        EXPECT_THROW(writer.saveFile(std::string("/dev/full"), map), CompositeMapException);
        EXPECT_THROW(writer.saveFile(std::wstring(L"/dev/full"), map), CompositeMapException);
    }
}

}  // namespace vexa::robot_platforms::test::composite_map_full_disk
