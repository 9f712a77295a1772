CREATE TABLE tempdb..[vqtmpDraft1] ([ccode] [nvarchar] (100) NULL Default '', [md] [money] NULL, [inid] [int] NULL) ON [PRIMARY]
GO
insert into tempdb..vqtmpDraft1 (ccode, md, inid) values (N'1221', 10.5, 3)
GO
update tempdb..vqtmpDraft1 set md = md + 0.25 where ccode = N'1221' and inid = 3
GO
select vqtmpDraft1.ccode, sum(md) as md from tempdb..vqtmpDraft1 group by vqtmpDraft1.ccode
