/*
 * Builds the JSON text of one item by joining fixed raw string pieces with a number made from the
 * caller's argument. There is no shared state and no file to read: the same argument gives the
 * same bytes, and different arguments give items that can be told apart by id and name. The rest
 * of the content, such as the series ids, paths, people and chapters, is the same in each item, so
 * a list built from several calls repeats those values. The function is inline, so several test
 * sources can include the header without clashing definitions.
 */
#pragma once
// A realistic item as a server sends it, with every key of the item record filled in.

#include <QByteArray>
#include <QString>

namespace fixture {

// One film with two versions, chapters, people and provider ids; `n` varies ids and names.
inline QByteArray fullItemJson(int n = 0)
{
    // With n = 7 the id is 100007. From n = 0 to 899999 it keeps six digits, so items in that
    // range have the same size in bytes, which keeps lists of them even. A negative n gives a
    // shorter id, and an n close to the largest int would overflow the sum. The id is plain digits
    // and needs no escaping when it is put inside a JSON string.
    const QByteArray id = QByteArray::number(100000 + n);
    // Each raw piece ends inside an open JSON string and the next one closes it, so "logo-" and
    // the id join into "logo-100007". When editing, keep the quotes on both sides of an id in
    // balance, and do not let a closing bracket be followed directly by a double quote inside a
    // piece, as that ends the raw string. Some values are uneven on purpose of coverage: one genre
    // id is a string and the other the number 42, one provider id has spaces around it, dates
    // carry seven decimals, and the second version, the second person and the later chapters leave
    // out keys that the first ones have.
    return QByteArray(R"({
  "Name": "The Long Voyage )")
        + id + R"(",
  "ServerId": "6f1c0b3e9a7d4c21b5e8f0a2d3c4b5a6",
  "Id": ")"
        + id + R"(",
  "RunTimeTicks": 85500000000,
  "IndexNumber": 3,
  "ParentIndexNumber": 1,
  "IsFolder": false,
  "Type": "Movie",
  "ParentLogoItemId": "logo-)"
        + id + R"(",
  "ParentBackdropItemId": "backdrop-)"
        + id + R"(",
  "ParentBackdropImageTags": ["b1c2d3e4f5", "a9b8c7d6e5"],
  "UserData": {"PlayedPercentage": 42.5, "PlaybackPositionTicks": 36000000000, "IsFavorite": true,
               "LastPlayedDate": "2024-05-01T10:20:30.1234567Z", "Played": false, "UnplayedItemCount": 0},
  "SeriesName": "Voyages",
  "SeriesId": "series-1",
  "SeasonId": "season-1",
  "SeriesPrimaryImageTag": "spit1",
  "SeasonName": "Season 1",
  "ImageTags": {"Primary": "p1a2b3", "Logo": "l1a2b3", "Thumb": "t1a2b3"},
  "BackdropImageTags": ["bd1", "bd2", "bd3"],
  "ParentLogoImageTag": "plit",
  "MediaType": "Video",
  "DateCreated": "2023-11-20T08:15:00.0000000Z",
  "CanDelete": false,
  "CanDownload": true,
  "ExternalUrls": [{"Name": "IMDb", "Url": "https://www.imdb.com/title/tt0111161"},
                   {"Name": "TheMovieDb", "Url": "https://www.themoviedb.org/movie/278"}],
  "Path": "/media/films/The Long Voyage/The Long Voyage.mkv",
  "FileName": "The Long Voyage.mkv",
  "ParentId": "library-films",
  "ChildCount": 0,
  "PrimaryImageAspectRatio": 0.6666666666666666,
  "CollectionType": "movies",
  "CommunityRating": 8.7,
  "PremiereDate": "1994-09-23T00:00:00.0000000Z",
  "EndDate": "1994-12-31T00:00:00.0000000Z",
  "OfficialRating": "R",
  "Genres": ["Drama", "Crime"],
  "Overview": "Two travellers cross a sea of stars and find, in the long hours between ports, that the voyage matters more than the harbour. A quiet story of friendship, patience and hope told over many years.",
  "MediaSources": [
    {"Protocol": "File", "Id": "src-a-)"
        + id + R"(", "Path": "/media/films/The Long Voyage/The Long Voyage.mkv",
     "Type": "Default", "Container": "mkv", "Size": 21474836480, "Name": "2160p HDR Remux", "RunTimeTicks": 85500000000,
     "MediaStreams": [
       {"Codec": "hevc", "TimeBase": "1/1000", "VideoRange": "HDR 10", "DisplayTitle": "4K HEVC HDR",
        "IsInterlaced": false, "BitRate": 58000000, "BitDepth": 10, "RefFrames": 1, "IsDefault": true, "IsForced": false,
        "Height": 2160, "Width": 3840, "AverageFrameRate": 23.976, "RealFrameRate": 23.976, "Profile": "Main 10",
        "Type": "Video", "AspectRatio": "16:9", "Index": 0, "IsExternal": false, "IsTextSubtitleStream": false,
        "SupportsExternalStream": false, "Protocol": "File", "PixelFormat": "yuv420p10le", "Level": 153,
        "IsAnamorphic": false, "ColorTransfer": "smpte2084", "ColorPrimaries": "bt2020", "ColorSpace": "bt2020nc"},
       {"Codec": "truehd", "Language": "eng", "DisplayLanguage": "English", "DisplayTitle": "English TrueHD 7.1 - Default",
        "ChannelLayout": "7.1", "Channels": 8, "SampleRate": 48000, "BitRate": 4608000, "IsDefault": true,
        "Type": "Audio", "Index": 1, "IsExternal": false},
       {"Codec": "subrip", "Language": "chi", "DisplayLanguage": "Chinese Simplified", "DisplayTitle": "Chinese Simplified - SRT",
        "Type": "Subtitle", "Index": 2, "IsExternal": true, "IsTextSubtitleStream": true, "SupportsExternalStream": true,
        "DeliveryMethod": "External", "DeliveryUrl": "/Videos/)"
        + id + R"(/src-a/Subtitles/2/Stream.srt", "IsExternalUrl": false,
        "Path": "/media/films/The Long Voyage/The Long Voyage.chs.srt"}
     ],
     "Bitrate": 63000000, "DirectStreamUrl": "/Videos/)"
        + id + R"(/stream.mkv?Static=true", "ETag": "etag1",
     "TranscodingUrl": "/Videos/)"
        + id + R"(/master.m3u8", "SupportsDirectStream": true, "SupportsTranscoding": true},
    {"Protocol": "File", "Id": "src-b-)"
        + id + R"(", "Path": "/media/films/The Long Voyage/The Long Voyage 1080p.mkv",
     "Type": "Default", "Container": "mkv", "Size": 8589934592, "Name": "1080p", "RunTimeTicks": 85500000000,
     "MediaStreams": [
       {"Codec": "h264", "VideoRange": "SDR", "DisplayTitle": "1080p H264 SDR", "BitRate": 8000000, "Height": 1080,
        "Width": 1920, "AverageFrameRate": 23.976, "Type": "Video", "Index": 0}
     ],
     "Bitrate": 8500000}
  ],
  "ProductionYear": 1994,
  "ParentThumbItemId": "thumb-)"
        + id + R"(",
  "ParentThumbImageTag": "ptit",
  "RecursiveItemCount": 1,
  "PrimaryImageItemId": ")"
        + id + R"(",
  "PrimaryImageTag": "pit",
  "GenreItems": [{"Name": "Drama", "Id": "g1"}, {"Name": "Crime", "Id": 42}],
  "People": [{"Id": "p1", "Name": "Ann Carter", "PrimaryImageTag": "pp1", "Role": "Captain", "Type": "Actor"},
             {"Id": "p2", "Name": "Ben Ode", "Type": "Director"}],
  "Studios": [{"Name": "North Light", "Id": "s1"}],
  "TagItems": [{"Name": "space", "Id": "t1"}],
  "Status": "Ended",
  "Chapters": [{"ChapterIndex": 0, "Name": "Opening", "StartPositionTicks": 0, "MarkerType": "Chapter", "ImageTag": "c0"},
               {"ChapterIndex": 1, "Name": "Intro", "StartPositionTicks": 600000000, "MarkerType": "IntroStart"},
               {"ChapterIndex": 2, "Name": "After intro", "StartPositionTicks": 1800000000, "MarkerType": "IntroEnd"},
               {"ChapterIndex": 3, "Name": "Credits", "StartPositionTicks": 84000000000, "MarkerType": "CreditsStart"}],
  "PartCount": 1,
  "Width": 3840,
  "Height": 2160,
  "ProviderIds": {"Tmdb": "278", "Imdb": "tt0111161", "Tvdb": "  0x1F  "},
  "Taglines": ["Fear can hold you prisoner."],
  "ProductionLocations": ["United States"],
  "IndexNumberEnd": 4
})";
}

}   // namespace fixture
