#pragma once
// Typed names of assets as content files write them: "audio:click", "sprite:coin", "mesh:box",
// "font:body",
// "texture:asphalt". The part that uses an asset (audio, renderer, UI) looks it up by name.

#include <string>
#include <string_view>

namespace cl {

enum class AssetKind { Audio, Sprite, Mesh, Font, Texture };

constexpr std::string_view assetPrefix(AssetKind k) {
    switch (k) {
        case AssetKind::Audio: return "audio";
        case AssetKind::Sprite: return "sprite";
        case AssetKind::Mesh: return "mesh";
        case AssetKind::Font: return "font";
        case AssetKind::Texture: return "texture";
    }
    return "";
}

template <AssetKind K>
struct Asset {
    static constexpr AssetKind kind = K;
    std::string name;  // without the prefix; empty: none set
    bool empty() const { return name.empty(); }
    std::string uri() const { return name.empty() ? "" : std::string(assetPrefix(K)) + ":" + name; }
    bool operator==(const Asset&) const = default;
};

using AudioClip = Asset<AssetKind::Audio>;
using Sprite = Asset<AssetKind::Sprite>;
using MeshAsset = Asset<AssetKind::Mesh>;
using FontAsset = Asset<AssetKind::Font>;
using TextureAsset = Asset<AssetKind::Texture>;  // content/textures/NAME.png

}  // namespace cl
