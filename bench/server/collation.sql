-- Text that ignores letter case on the server: an ICU nondeterministic collation
-- against folded (lower()) indexes and plain "C" text, 240,000 rows.
-- psql -X -h SOCKETDIR -U postgres -d EMPTYDB -f bench/server/collation.sql
\timing on
create collation tv_nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false);
create table icu (nim text collate tv_nocase, nama text collate tv_nocase);
create table fold (nim text collate "C", nama text collate "C");
create table plain (nim text collate "C", nama text collate "C");
create index icu_nim on icu (nim);
create index fold_nim on fold (lower(nim));
create index plain_nim on plain (nim);
\echo insert 240000 rows
insert into icu select lpad(g::text, 7, '0') || 'a', 'Nama Mahasiswa ' || g from generate_series(1, 240000) g;
insert into fold select lpad(g::text, 7, '0') || 'a', 'Nama Mahasiswa ' || g from generate_series(1, 240000) g;
insert into plain select lpad(g::text, 7, '0') || 'a', 'Nama Mahasiswa ' || g from generate_series(1, 240000) g;
analyze;
\echo 20000 indexed look-ups, mixed case
do $$declare n int; begin for i in 1..20000 loop select count(*) into n from icu where nim = lpad((i*7)::text, 7, '0') || 'A'; end loop; end$$;
do $$declare n int; begin for i in 1..20000 loop select count(*) into n from fold where lower(nim) = lower(lpad((i*7)::text, 7, '0') || 'A'); end loop; end$$;
do $$declare n int; begin for i in 1..20000 loop select count(*) into n from plain where nim = lpad((i*7)::text, 7, '0') || 'a'; end loop; end$$;
\echo sort 240000 names
select count(*) from (select nama from icu order by nama) s;
select count(*) from (select nama from fold order by lower(nama)) s;
select count(*) from (select nama from plain order by nama) s;
\echo distinct / group
select count(*) from (select distinct nama from icu) s;
select count(*) from (select distinct lower(nama) from fold) s;
