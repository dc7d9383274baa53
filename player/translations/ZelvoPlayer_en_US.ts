<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AudioButton</name>
    <message>
        <source>audio</source>
        <translation>Audio</translation>
    </message>
</context>
<context>
    <name>DanmuButton</name>
    <message>
        <source>addLocalDanmu</source>
        <translation>Load Local Danmaku</translation>
    </message>
    <message>
        <source>danmu</source>
        <translation>Danmaku</translation>
    </message>
    <message>
        <source>danmuCount</source>
        <translation>Total of %1 danmaku</translation>
    </message>
    <message>
        <source>hideDanmu</source>
        <translation>Hide Danmaku</translation>
    </message>
    <message>
        <source>loadFailedClickToRetry</source>
        <translation>Failed to load, click to retry</translation>
    </message>
    <message>
        <source>loadingDanmu</source>
        <translation>Loading Danmaku</translation>
    </message>
    <message>
        <source>notFoundDanmu</source>
        <translation>No Danmaku found</translation>
    </message>
    <message>
        <source>searchDanmu</source>
        <translation>Search Danmaku</translation>
    </message>
    <message>
        <source>showDanmu</source>
        <translation>Show Danmaku</translation>
    </message>
</context>
<context>
    <name>DanmuManager</name>
    <message>
        <source>加载弹幕失败：%1</source>
        <translation>Failed to load Danmaku: %1</translation>
    </message>
    <message>
        <source>匹配弹幕失败：%1</source>
        <translation>Failed to match Danmaku: %1</translation>
    </message>
</context>
<context>
    <name>DanmuSearch</name>
    <message>
        <source>back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>emptyData</source>
        <translation>No results found</translation>
    </message>
    <message>
        <source>episodeCount</source>
        <translation>Total %1 episodes</translation>
    </message>
    <message>
        <source>loadFailure</source>
        <translation>Failed to load</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>searchDanmu</source>
        <translation>Search Danmaku</translation>
    </message>
</context>
<context>
    <name>DanmuSettings</name>
    <message>
        <source>bold</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>danmuMaxBottomLines</source>
        <translation>Bottom Danmaku Max Lines</translation>
    </message>
    <message>
        <source>danmuMaxScrollLines</source>
        <translation>Scroll Danmaku Max Lines</translation>
    </message>
    <message>
        <source>danmuMaxTopLines</source>
        <translation>Top Danmaku Max Lines</translation>
    </message>
    <message>
        <source>danmuOpacity</source>
        <translation>Danmaku Transparency</translation>
    </message>
    <message>
        <source>danmuScale</source>
        <translation>Danmaku Scale</translation>
    </message>
    <message>
        <source>danmuScrollSpeed</source>
        <translation>Danmaku Scroll Speed</translation>
    </message>
    <message>
        <source>danmuSettings</source>
        <translation>Danmaku Settings</translation>
    </message>
    <message>
        <source>danmuSyncOffset</source>
        <translation>Danmaku Sync</translation>
    </message>
</context>
<context>
    <name>MpvPlayer</name>
    <message>
        <source>videoFormFallback</source>
        <translation>This desktop has no compositing manager, so the controls cannot be shown over the video output &quot;%1&quot;. The video is drawn with &quot;libmpv&quot; instead.</translation>
    </message>
    <message>
        <source>videoFormFallbackDesktop</source>
        <translation>On this desktop the controls cannot be shown over the video output &quot;%1&quot;, so the video is drawn with &quot;libmpv&quot; instead.</translation>
    </message>
    <message>
        <source>videoFormStopped</source>
        <translation>The compositing manager has stopped, so the controls can no longer be shown over the video output. The video goes on, drawn with &quot;libmpv&quot;.</translation>
    </message>
    <message>
        <source>videoOutputFailed</source>
        <translation>The video output &quot;%1&quot; could not start. Choose another one in Settings › Player › Video Output Driver.</translation>
    </message>
</context>
<context>
    <name>SettingsButton</name>
    <message>
        <source>crop</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>danmuSettings</source>
        <translation>Danmaku Settings</translation>
    </message>
    <message>
        <source>fit</source>
        <translation>Fit Screen</translation>
    </message>
    <message>
        <source>scalingMode</source>
        <translation>Scaling Mode</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>skipIntroOutro</source>
        <translation>Skip Intro/Outro</translation>
    </message>
    <message>
        <source>stats</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>stretch</source>
        <translation>Stretch</translation>
    </message>
    <message>
        <source>subtitleSettings</source>
        <translation>Subtitle Settings</translation>
    </message>
</context>
<context>
    <name>SkipIntroOutroSettings</name>
    <message>
        <source>autoSkip</source>
        <translation>Automatically Skip Intro/Outro</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>introEndTime</source>
        <translation>Intro End Time</translation>
    </message>
    <message>
        <source>introStartTime</source>
        <translation>Intro Start Time</translation>
    </message>
    <message>
        <source>outroDuration</source>
        <translation>Outro Duration</translation>
    </message>
    <message>
        <source>showSkipButton</source>
        <translation>Show 'Skip Intro/Outro' Button</translation>
    </message>
    <message>
        <source>skipIntro</source>
        <translation>Skip Intro</translation>
    </message>
    <message>
        <source>skipIntroOutro</source>
        <translation>Skip Intro/Outro</translation>
    </message>
    <message>
        <source>skipMode</source>
        <translation>Skip Mode</translation>
    </message>
    <message>
        <source>skipOutro</source>
        <translation>Skip Outro</translation>
    </message>
</context>
<context>
    <name>SubtitleButton</name>
    <message>
        <source>addSubtitle</source>
        <translation>Add Subtitle</translation>
    </message>
    <message>
        <source>subtitle</source>
        <translation>Subtitle</translation>
    </message>
</context>
<context>
    <name>SubtitleSettings</name>
    <message>
        <source>bold</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>forceOverrideASS</source>
        <translation>Force Override ASS/SSA Subtitles</translation>
    </message>
    <message>
        <source>subtitleBorder</source>
        <translation>Subtitle Border</translation>
    </message>
    <message>
        <source>subtitleFont</source>
        <translation>Subtitle Font</translation>
    </message>
    <message>
        <source>subtitlePosition</source>
        <translation>Subtitle Position</translation>
    </message>
    <message>
        <source>subtitleScale</source>
        <translation>Subtitle Scale</translation>
    </message>
    <message>
        <source>subtitleSettings</source>
        <translation>Subtitle Settings</translation>
    </message>
    <message>
        <source>subtitleShadowOffset</source>
        <translation>Subtitle Shadow Offset</translation>
    </message>
    <message>
        <source>subtitleSize</source>
        <translation>Subtitle Size</translation>
    </message>
    <message>
        <source>subtitleSync</source>
        <translation>Subtitle Sync</translation>
    </message>
    <message>
        <source>unavailableWithThisLibmpv</source>
        <translation>Not available with this libmpv</translation>
    </message>
</context>
</TS>
