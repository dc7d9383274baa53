-- A server database as the first released version wrote it: schema version 1, 21 columns,
-- secrets in plain text.
CREATE TABLE "emby_servers" (
  "id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  "display_name" TEXT NULL,
  "server_name" TEXT NOT NULL,
  "server_url" TEXT NOT NULL,
  "authenticate_json" TEXT NOT NULL,
  "username" TEXT NOT NULL,
  "password" TEXT NOT NULL,
  "order_index" INTEGER NOT NULL,
  "hide_username" INTEGER NOT NULL CHECK ("hide_username" IN (0, 1)),
  "icon_url" TEXT NULL,
  "hide_library_list" TEXT NOT NULL,
  "library_order_index_list" TEXT NOT NULL,
  "avatar_tag" TEXT NULL,
  "view_sort_list" TEXT NOT NULL,
  "view_filter_list" TEXT NOT NULL,
  "selected_server_routing_id" TEXT NOT NULL,
  "server_routing_list" TEXT NOT NULL,
  "hide_federated" INTEGER NOT NULL CHECK ("hide_federated" IN (0, 1)),
  "is_jellyfin" INTEGER NOT NULL CHECK ("is_jellyfin" IN (0, 1)),
  "last_watched_date" INTEGER NULL,
  "main_routing_name" TEXT NOT NULL
);
INSERT INTO "emby_servers" VALUES (1, 'Living room', 'Home Emby', 'http://127.0.0.1:8096',
  '{"User":{"Name":"alice","Id":"u-alice"},"AccessToken":"legacy-token-abc"}', 'alice', 'legacy-pass-xyz',
  0, 0, NULL, '["lib-1"]', '[]', 'avatar-1', '[]', '[]', '', 'not json at all', 0, 0, 1700000000, 'Main');
INSERT INTO "emby_servers" VALUES (2, NULL, 'Jelly', 'http://127.0.0.1:8920',
  '{"User":{"Name":"bob","Id":"u-bob"},"AccessToken":"legacy-token-def"}', 'bob', 'legacy-pass-uvw',
  1, 1, 'http://127.0.0.1/icon.png', '{oops', '["a","b"]', NULL, '[]', '[]', 'r1',
  '[{"id":"r1","url":"http://127.0.0.1:9000","name":"LAN"}]', 1, 1, NULL, '');
PRAGMA user_version = 1;
