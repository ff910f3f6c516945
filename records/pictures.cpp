// Loading a picture of the table, whole or as its tiles.
#include "records/pictures.h"
#include "platform/kit/kit.h"

int LoadPicture(const Picture& picture) { return kit::LoadImage(picture.file); }

int LoadPictureTiles(const Picture& picture, int* handles) {
    return kit::LoadImageTiles(picture.file, TileCount(picture), picture.across, picture.down,
                          TileWidth(picture), TileHeight(picture), handles);
}
