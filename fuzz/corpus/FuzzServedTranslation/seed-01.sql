create table Twice (a int)
GO
insert into Twice (a) values (12)
GO
select a + a from Twice
