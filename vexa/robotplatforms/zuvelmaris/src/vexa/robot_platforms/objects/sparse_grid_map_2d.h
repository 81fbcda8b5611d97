// A 2-D grid of cells kept in square tiles of TileEdge x TileEdge cells, of which only the tiles
// that exist are stored (the local cost map's grid). Cells outside every tile have the default
// value.
#pragma once

#include <cstddef>
#include <vector>

#include <Eigen/Core>
#include <boost/functional/hash.hpp>
#include <boost/unordered_map.hpp>

namespace vexa::robot_platforms::objects {

// Hashes a fixed-size Eigen vector by combining its components in order, starting from 0.
template <class V>
struct VectorHasher {
    std::size_t operator()(const V& vector) const {
        std::size_t seed = 0;
        for (Eigen::Index i = 0; i < vector.size(); ++i) {
            boost::hash_combine(seed, vector[i]);
        }
        return seed;
    }
};

template <class Cell, int TileEdge>
class SparseGridMap2D {
public:
    static constexpr std::size_t kTileCells = static_cast<std::size_t>(TileEdge) * TileEdge;
    // A tile's cells, row by row.
    typedef std::vector<Cell> Tile;
    // Keyed by the tile's integer coordinates, x then y.
    typedef boost::unordered_map<Eigen::Vector2i, Tile, VectorHasher<Eigen::Vector2i>> Tiles;

    float resolution() const { return resolution_; }
    float& resolution() { return resolution_; }
    const Tiles& tiles() const { return tiles_; }
    Tiles& tiles() { return tiles_; }
    Cell defaultValue() const { return defaultValue_; }
    Cell& defaultValue() { return defaultValue_; }

private:
    float resolution_ = 0;
    Tiles tiles_;
    Cell defaultValue_ = Cell();
};

}  // namespace vexa::robot_platforms::objects
