#pragma once
// Every enumeration that the settings records hold, in one include. Names, JSON forms and look-ups
// by name come from utils/enum_names.h (enumName, enumFromName, enumToJson, enumFromJson).

#include "models/local/anime_4k.h"
#include "models/local/app_language.h"
#include "models/local/background_mode.h"
#include "models/local/background_style.h"
#include "models/local/cache_expired_duration.h"
#include "models/local/chapter_type.h"
#include "models/local/cover_quality.h"
#include "models/local/danmu_implementation_mode.h"
#include "models/local/danmu_language.h"
#include "models/local/danmu_match_mode.h"
#include "models/local/decoding_type.h"
#include "models/local/hwdec.h"
#include "models/local/intro_skip_mode.h"
#include "models/local/player_orientation.h"
#include "models/local/player_type.h"
#include "models/local/servers_sort_by.h"
#include "models/local/startup_mode.h"
#include "models/local/stream_language.h"
#include "models/local/video_aspect.h"
#include "models/local/video_out.h"
