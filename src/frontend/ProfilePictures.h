#pragma once
// The pictures of the profile and the calendar, drawn from shapes: the player's avatars, the
// flags and the daily rewards. Each draws its picture by number; a number past the set draws a
// plain placeholder (and is logged where it is chosen, not here, since drawing runs every frame).

#include "platform/content/TypeRegistry.h"
#include "platform/ui/VectorGraphic.h"

namespace cl {

class AvatarPicture : public VectorGraphic {
    CL_COMPONENT(AvatarPicture)
public:
    static constexpr int kCount = 8;
    int avatar = 0;

protected:
    void build(std::vector<Shape>& out) const override;
};

// A flag of three by two, drawn across -1.5..1.5 by -1..1: give it a rectangle of that shape.
class FlagPicture : public VectorGraphic {
    CL_COMPONENT(FlagPicture)
public:
    static constexpr int kCount = 14;
    int flag = 0;

protected:
    void build(std::vector<Shape>& out) const override;
};

class RewardPicture : public VectorGraphic {
    CL_COMPONENT(RewardPicture)
public:
    static constexpr int kCount = 6;  // coin, coin stack, purse, chest, gem, trophy
    int picture = 0;

    void SetPicture(int p) { picture = p; }

protected:
    void build(std::vector<Shape>& out) const override;
};

void registerProfilePictureTypes(TypeRegistry& r);

}  // namespace cl
